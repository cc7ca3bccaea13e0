// Reading systemctl's answers as the service manager's states and codes.
#pragma once

#include <string_view>

#include "platform/service/service_control.h"

namespace dk6::service {

// The text of `systemctl show -p LoadState,ActiveState <unit>` (any order,
// any line end): 0 with the state, kServiceDoesNotExist for a unit that is
// not found, or kServiceRequestTimeout when the text holds no active state.
int ParseSystemdShow(std::string_view text, ServiceState& state);

// The code for a failed systemctl call, from its error text.
int SystemctlFailureCode(std::string_view output);

}  // namespace dk6::service

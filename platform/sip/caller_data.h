// The caller data texts of an offered call, from the INVITE's headers.
#pragma once

#include <string>
#include <string_view>

namespace dk6::sip {

// A SIP URI as the call's caller data shows it: without the "sip:" or
// "sips:" scheme, URI parameters and headers ("sip:1001@10.0.0.5;user=phone"
// gives "1001@10.0.0.5").
std::string UriText(std::string_view uri);

}  // namespace dk6::sip

#include "platform/sip/caller_data.h"

#include "platform/os/name_match.h"

namespace dk6::sip {

std::string UriText(std::string_view uri) {
  while (!uri.empty() && (uri.front() == '<' || uri.front() == ' ')) uri.remove_prefix(1);
  for (std::string_view scheme : {"sips:", "sip:"}) {
    if (os::SameNameNoCase(uri.substr(0, scheme.size()), scheme)) {
      uri.remove_prefix(scheme.size());
      break;
    }
  }
  uri = uri.substr(0, uri.find_first_of(";?>"));
  return std::string{uri};
}

}  // namespace dk6::sip

#include "platform/sip/caller_data.h"

namespace dk6::sip {

std::string UriText(std::string_view uri) {
  while (!uri.empty() && (uri.front() == '<' || uri.front() == ' ')) uri.remove_prefix(1);
  for (std::string_view scheme : {"sips:", "sip:"}) {
    if (uri.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size(); ++i) {
      char c = uri[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = same && c == scheme[i];
    }
    if (same) {
      uri.remove_prefix(scheme.size());
      break;
    }
  }
  uri = uri.substr(0, uri.find_first_of(";?>"));
  return std::string{uri};
}

}  // namespace dk6::sip

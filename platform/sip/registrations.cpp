// The engine's PBX registrations: one REGISTER client per account, with
// digest authentication and refresh; every final answer is reported.
#include <cerrno>
#include <ctime>

#include "platform/sip/sip_engine.h"

namespace dk6::sip {

namespace {

// The digest credentials, in libre's memory: the REGISTER client keeps a
// reference for as long as it may be challenged, the un-REGISTER included.
struct Credentials {
  char* user;
  char* password;
};

void CredentialsDestructor(void* arg) {
  auto* credentials = static_cast<Credentials*>(arg);
  mem_deref(credentials->user);
  mem_deref(credentials->password);
}

Credentials* NewCredentials(const RegistrationAccount& account) {
  auto* credentials = static_cast<Credentials*>(mem_zalloc(sizeof(Credentials), CredentialsDestructor));
  if (!credentials) return nullptr;
  if (str_dup(&credentials->user, account.DigestUser().c_str()) != 0 ||
      str_dup(&credentials->password, account.password.c_str()) != 0)
    return static_cast<Credentials*>(mem_deref(credentials));
  return credentials;
}

int AuthHandler(char** user, char** password, const char*, void* arg) {
  const auto* credentials = static_cast<const Credentials*>(arg);
  int err = str_dup(user, credentials->user);
  err |= str_dup(password, credentials->password);
  return err;
}

}  // namespace

void SipEngine::StartRegistrations() {
  for (const RegistrationAccount& account : settings_.Registrations()) {
    if (account.user_name.empty() || account.domain.empty()) {
      Log(kLogError, "reg" + std::to_string(account.slot) + ": user name and domain are needed");
      queue_.Push(RegStatusEvent{account.slot - 1, 0, static_cast<int64_t>(std::time(nullptr))});
      continue;
    }
    auto registration = std::make_unique<Registration>();
    registration->engine = this;
    registration->account = account;
    const std::string registrar = account.RegistrarUri();
    const std::string aor = account.AddressOfRecord();
    Credentials* credentials = NewCredentials(account);
    const int err = !credentials
                        ? ENOMEM
                        : sipreg_register(
                              &registration->client, sip_, registrar.c_str(), aor.c_str(),
                              account.display_name.empty() ? nullptr : account.display_name.c_str(), aor.c_str(),
                              account.expires, account.user_name.c_str(), nullptr, 0, 0, AuthHandler, credentials, true,
                              [](int error, const struct sip_msg* msg, void* arg) {
                                auto* self = static_cast<Registration*>(arg);
                                self->engine->OnRegistrationResponse(self->account.slot, error, msg);
                              },
                              registration.get(), nullptr, nullptr);
    mem_deref(credentials);
    if (err) {
      Log(kLogError,
          "reg" + std::to_string(account.slot) + ": cannot register at " + registrar + ": " + std::to_string(err));
      queue_.Push(RegStatusEvent{account.slot - 1, 0, static_cast<int64_t>(std::time(nullptr))});
      continue;
    }
    Log(kLogInfo, "reg" + std::to_string(account.slot) + ": registering " + aor + " at " + registrar);
    registrations_.push_back(std::move(registration));
  }
}

void SipEngine::OnRegistrationResponse(int slot, int err, const struct sip_msg* msg) {
  const bool success = !err && msg && msg->scode >= 200 && msg->scode < 300;
  Log(success ? kLogInfo : kLogWarning,
      "reg" + std::to_string(slot) + ": " +
          (msg ? std::to_string(msg->scode) + " " + std::string{msg->reason.p, msg->reason.l}
               : "no answer (" + std::to_string(err) + ")"));
  queue_.Push(RegStatusEvent{slot - 1, success ? 1 : 0, static_cast<int64_t>(std::time(nullptr))});
}

}  // namespace dk6::sip

#pragma once
// The keychain commands: which provider keys have a value, whether one has,
// read, store and delete one. Each runs its credential-store calls as one job
// on the blocking pool and writes no log lines (values never leave the job
// except as the answer of keychain_get).

namespace lumarro {

class Dispatcher;

void register_keychain_commands(Dispatcher& d);

}  // namespace lumarro

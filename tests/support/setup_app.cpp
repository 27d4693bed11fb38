#include "support/setup_app.hpp"

#include <gtest/gtest.h>

#include "app/setup.hpp"
#include "library/library_root.hpp"
#include "providers/service_text.hpp"
#include "settings/settings.hpp"

namespace lumarro::testing {

void forget_app_state() {
    forget_app_data_dir();
    forget_library_root();
    // The setup hook's listener speaks to its host, which goes with the test.
    providers::set_service_wait_listener({});
}

SetUpApp::SetUpApp() {
    forget_app_state();
    auto s = app_setup(host);
    if (!s) ADD_FAILURE() << "setup failed: " << s.error();
}

SetUpApp::~SetUpApp() { forget_app_state(); }

std::filesystem::path SetUpApp::root() const { return projects_root(); }

}  // namespace lumarro::testing

#include "app_config.hpp"

// kinloom-e2e: the same program, open to WebDriver.
const bool kinloom::host::kAutomationAllowed = true;

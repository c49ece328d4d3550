/*
 * Gives an executable that links this definition an automation flag of false.
 */
#include "app_config.hpp"

const bool kinloom::host::kAutomationAllowed = false;

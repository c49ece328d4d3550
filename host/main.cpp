/*
 * Hands control to run() and exits with 0 once it returns.
 */
#include "host.hpp"

int main() {
    kinloom::host::run();
    return 0;
}

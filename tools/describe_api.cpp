// Writes the document's types and command list (ui/src/api/generated.ts)
// from the core's descriptions: to the file given, or to standard output.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "api_description.hpp"

int main(int argc, char** argv) {
    const std::string text = kinloom::api::document_api_text();
    if (argc < 2) {
        std::cout << text;
        return 0;
    }
    // Rewritten only when it changed, so the document is not rebuilt for nothing.
    std::ifstream in(argv[1], std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == text) return 0;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    return out ? 0 : 1;
}

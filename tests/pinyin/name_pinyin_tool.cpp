// The core's pinyin for check_readings.mjs: with --han, every code point the
// core takes for a Chinese character, one a line in hex; otherwise each line
// of standard input (a name) answered by its pinyin on one line.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "name_pinyin.hpp"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--han") {
        for (char32_t cp = 0; cp <= 0x10FFFF; ++cp)
            if (kinloom::is_han(cp)) std::printf("%X\n", static_cast<unsigned>(cp));
        return 0;
    }
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) std::cout << kinloom::name_pinyin(line) << '\n';
    return 0;
}

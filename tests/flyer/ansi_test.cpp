#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "flyer/ansi.h"

using namespace porchlit;

TEST(Ansi, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const AnsiConversion back = Utf8ToAnsi(AnsiToUtf8(all));
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.Text, all);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(CodePointToAnsi(AnsiToCodePoint(static_cast<std::uint8_t>(b))), b) << b;
}

TEST(Ansi, KnownCharacters) {
    const std::pair<std::uint8_t, char32_t> cases[] = {
        {0x41, U'A'},      {0x80, U'\u20AC'}, {0x81, 0x81},      {0x8D, 0x8D},      {0x8F, 0x8F},
        {0x90, 0x90},      {0x9D, 0x9D},      {0x97, U'\u2014'}, {0x99, U'\u2122'}, {0x9F, U'\u0178'},
        {0xA0, U'\u00A0'}, {0xB9, U'\u00B9'}, {0xE9, U'\u00E9'}, {0xFF, U'\u00FF'},
    };
    for (const auto& [byte, cp] : cases)
        EXPECT_EQ(AnsiToCodePoint(byte), cp) << int(byte);
    EXPECT_EQ(AnsiToUtf8("caf\xE9 \x80"), "caf\u00E9 \u20AC");
}

// The C library's own table of the code page, an independent source: every
// byte it defines stands for the same character here (the five bytes it
// leaves undefined stand for themselves, as KnownCharacters shows).
TEST(Ansi, EveryByteIsTheCharacterTheCLibraryReads) {
    iconv_t cd = iconv_open("UTF-32LE", "WINDOWS-1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char32_t out = 0;
        char* from = &in;
        char* to = reinterpret_cast<char*>(&out);
        std::size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1))
            continue;
        ++defined;
        EXPECT_EQ(AnsiToCodePoint(static_cast<std::uint8_t>(b)), out) << b;
        EXPECT_EQ(CodePointToAnsi(out), b) << b;
    }
    iconv_close(cd);
    EXPECT_EQ(defined, 256 - 5) << "the C library's table is not the one expected";
}

TEST(Ansi, WhatCannotBeHeldIsReported) {
    struct Case {
        std::string_view Utf8;
        std::size_t Offset;
        char32_t CodePoint;
    };
    const Case cases[] = {
        {"ab\u0100c", 2, 0x100},      // Latin Extended-A, not in the code page
        {"x\U0001F600", 1, 0x1F600},  // beyond the BMP
        {"\u0080", 0, 0x80},          // a C1 control that 0x80 does not stand for
        {"ok\xC3", 2, 0xFFFD},        // truncated sequence
        {"\xC0\x80", 0, 0xFFFD},      // overlong NUL
        {"a\xED\xA0\x80", 1, 0xFFFD}, // surrogate
        {"\x80", 0, 0xFFFD},          // stray continuation byte
        {"\xEF\xBF\xBD", 0, 0xFFFD},  // a real U+FFFD has no byte either
    };
    for (const Case& c : cases) {
        const AnsiConversion r = Utf8ToAnsi(c.Utf8);
        EXPECT_FALSE(r.Ok) << c.Utf8;
        EXPECT_EQ(r.ErrorOffset, c.Offset) << c.Utf8;
        EXPECT_EQ(r.ErrorCodePoint, c.CodePoint) << c.Utf8;
    }
    EXPECT_FALSE(CodePointToAnsi(0x100));
    EXPECT_FALSE(CodePointToAnsi(0x9E)); // 0x9E is the byte of U+017E, not of U+009E
}

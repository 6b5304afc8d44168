#include <QString>

#include <gtest/gtest.h>

#include <string>

#include "render/ansi_text.h"

namespace porchlit {
namespace {

TEST(AnsiText, EveryByteCrossesBothWays) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const QString text = FromAnsi(all);
    ASSERT_EQ(text.size(), 256);
    // The same characters as the core's UTF-8 conversion gives.
    EXPECT_EQ(text, QString::fromStdString(AnsiToUtf8(all)));
    const AnsiConversion back = ToAnsi(text);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.Text, all);
    EXPECT_TRUE(FitsAnsi(text));

    EXPECT_EQ(FromAnsi("\x97"
                       "A\xB9\xB2\xB3\x80"),
              QString::fromUtf8("\u2014A\u00B9\u00B2\u00B3\u20AC"));
    // A symbol face keeps the bytes; its own map gives them glyphs.
    EXPECT_EQ(FromAnsi("\x97", 2), QString(QChar(0x97)));
}

TEST(AnsiText, WhatCannotBeHeldStopsTheConversion) {
    struct Case {
        QString Text;
        std::string Before; // what converts ahead of the refused character
        char32_t CodePoint;
    };
    const Case cases[] = {
        {QString::fromUtf8("ab\u0100c"), "ab", 0x100},
        {QString::fromUtf8("x\U0001F600y"), "x", 0x1F600},                          // a surrogate pair, beyond the BMP
        {QStringLiteral("ok") + QChar(0xD800) + QStringLiteral("z"), "ok", 0xFFFD}, // unpaired high surrogate
        {QChar(0xDC00) + QStringLiteral("z"), "", 0xFFFD},                          // unpaired low surrogate
        {QString(QChar(0x80)), "", 0x80}, // the C1 control, not the euro sign that 0x80 stands for
        {QString(QChar(0xFFFD)), "", 0xFFFD},
    };
    for (const Case& c : cases) {
        const AnsiConversion r = ToAnsi(c.Text);
        EXPECT_FALSE(r.Ok) << c.Text.toStdString();
        EXPECT_EQ(r.Text, c.Before) << c.Text.toStdString();
        EXPECT_EQ(r.ErrorOffset, c.Before.size()) << c.Text.toStdString();
        EXPECT_EQ(r.ErrorCodePoint, c.CodePoint) << c.Text.toStdString();
        EXPECT_FALSE(FitsAnsi(c.Text));
    }
}

} // namespace
} // namespace porchlit

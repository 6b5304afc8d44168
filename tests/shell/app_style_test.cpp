// The application's style draws the same pictures as the style under it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

#include <memory>

#include "shell/app_style.h"

namespace porchlit {
namespace {

// The same base style is made twice from the factory: one copy stands alone as the reference, the
// other goes under AppStyle. The pictures are then compared pixel by pixel in every size the
// reference offers, once for each layout direction.
TEST(AppStyle, ThePicturesItReadsAreTheBaseStylesOwn) {
    for (const char* name : {"fusion", "windows"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<QStyle> base(QStyleFactory::create(QLatin1String(name)));
        ASSERT_NE(base, nullptr);
        AppStyle style;
        // setBaseStyle takes ownership of the style it is given, so AppStyle gets a copy of its
        // own. Handing it the one that base holds would delete it twice.
        style.setBaseStyle(QStyleFactory::create(QLatin1String(name)));
        ASSERT_TRUE(style.ReadsStylePictures());
        QWidget ltr, rtl;
        // The direction reaches the style through the widget argument, so two widgets that are not
        // shown are enough.
        rtl.setLayoutDirection(Qt::RightToLeft);
        for (const QStyle::StandardPixmap icon :
             {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
              QStyle::SP_TitleBarMaxButton}) {
            for (const QWidget* widget : {&ltr, &rtl}) {
                SCOPED_TRACE(testing::Message() << "picture " << icon << (widget == &rtl ? " right to left" : ""));
                const QIcon want = base->standardIcon(icon, nullptr, widget);
                const QIcon got = style.standardIcon(icon, nullptr, widget);
                // With no sizes the loop below would compare nothing and the test would pass.
                ASSERT_FALSE(want.availableSizes().isEmpty());
                EXPECT_EQ(got.availableSizes(), want.availableSizes());
                for (const QSize& size : want.availableSizes())
                    EXPECT_EQ(got.pixmap(size).toImage(), want.pixmap(size).toImage())
                        << size.width() << "x" << size.height();
            }
        }
    }
}

TEST(AppStyle, OtherPicturesAreTheBaseStyles) {
    AppStyle style;
    style.setBaseStyle(QStyleFactory::create(QStringLiteral("fusion")));
    // baseStyle() gives the style under the proxy itself, so no second copy is needed as a
    // reference here.
    const QIcon want = style.baseStyle()->standardIcon(QStyle::SP_DialogOkButton);
    const QIcon got = style.standardIcon(QStyle::SP_DialogOkButton);
    ASSERT_FALSE(want.availableSizes().isEmpty());
    EXPECT_EQ(got.availableSizes(), want.availableSizes());
    EXPECT_EQ(got.pixmap(want.availableSizes().first()).toImage(),
              want.pixmap(want.availableSizes().first()).toImage());
}

} // namespace
} // namespace porchlit

// Menus, strings, images and the help file.
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "resources/about_template.h"
#include "resources/commands.h"
#include "resources/images.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "shell/help_file.h"

namespace porchlit {
namespace {

// MergeMenus is checked with and without a document menu. With a null second argument the result
// holds the frame menu's two popups. With the document menu its entries are compared by address,
// so they have to point at that menu's own popups, in its order; a copy with the same text would
// not pass.
TEST(Menus, MergingGivesMenu90AloneAndMenu100WithADocument) {
    auto texts = [](const MergedMenu& m) {
        std::vector<std::string_view> t;
        for (int i = 0; i < m.Count; ++i)
            t.push_back(m.Popups[i]->Text);
        return t;
    };
    EXPECT_EQ(texts(MergeMenus(FrameMenu(), nullptr)), (std::vector<std::string_view>{"&File", "&Help"}));
    const MergedMenu merged = MergeMenus(FrameMenu(), &DocumentMenu());
    // Fatal, because the loop uses this count to index the document menu's popups; a larger count
    // could read past their end.
    ASSERT_EQ(merged.Count, 7);
    for (int i = 0; i < merged.Count; ++i)
        EXPECT_EQ(merged.Popups[i], &DocumentMenu().Popups[static_cast<std::size_t>(i)]);
}

TEST(Strings, HintsOfItemsPopupsAndSystemMenu) {
    struct Case {
        int Id;
        const char* Text;
    };
    // Items, popups and the system menu draw on one table of numbers. A popup's hint sits one
    // below its first command, so 100 belongs to the popup that starts with 101.
    const Case cases[] = {{101, "Create a new file"},
                          {106, "Save Ini File Parameters from current file"},
                          {122, "Edit special advertisment"},
                          {149, "Change footnotes font"},
                          {172, "How to use Windows(tm) Help"},
                          {24310, "Close Porchlit"},
                          {24363, "Tiles open files one on top another"},
                          {100, "File and print commands"},
                          {24360, "File window control"},
                          {61439, "Commands for manipulating this and other windows"},
                          {61744, "Switch to another task"}};
    // A number missing from the table gives "?", which matches none of the texts, so the case
    // fails with its id instead of reading an empty optional.
    for (const Case& c : cases)
        EXPECT_EQ(LoadString(c.Id).value_or("?"), c.Text) << c.Id;
    // An unknown number differs by function: LoadString returns no value at all, while HintText
    // returns an empty text that can be shown as it is.
    EXPECT_FALSE(LoadString(32001).has_value());
    EXPECT_EQ(HintText(32005), "");
    EXPECT_EQ(HintText(0), "");
}

TEST(Images, GlyphsIconsAndLogoHaveTheirSizes) {
    for (int command : {101, 102, 104, 108, 120, 121, 122, 160, 161, 170}) {
        const QImage glyph = LoadBitmap(command);
        EXPECT_EQ(glyph.size(), QSize(20, 20)) << command;
    }
    EXPECT_EQ(LoadBitmap(LogoBitmapId).size(), QSize(128, 96));
    EXPECT_EQ(QImage(IconPath(FrameIconId)).size(), QSize(32, 32));
    EXPECT_EQ(QImage(IconPath(DocumentIconId)).size(), QSize(32, 32));
    // The application icon is a picture of its own at 128x128, not the frame icon's 32x32.
    EXPECT_EQ(QImage(ApplicationIconPath()).size(), QSize(128, 128));
    EXPECT_FALSE(LoadIcon(FrameIconId).isNull());
    EXPECT_TRUE(LoadBitmap(103).isNull()); // no button, no glyph
}

// Every window takes the icon that main() gave the application, not a copy
// read again; before there is one, the frame's own is read.
TEST(Images, TheFrameIconIsTheApplicationsOnceItHasOne) {
    // The window icon belongs to the whole application, so it is kept here and put back at the
    // end; otherwise later tests in the same run would see the one set below.
    const QIcon before = QGuiApplication::windowIcon();
    // A null icon stands for the time before the application has one, whatever was set earlier.
    QGuiApplication::setWindowIcon(QIcon());
    // Sizes are compared here because two icons loaded separately have different cache keys even
    // when their pictures are equal.
    EXPECT_EQ(FrameIcon().availableSizes(), LoadIcon(FrameIconId).availableSizes());
    EXPECT_FALSE(FrameIcon().isNull());
    const QIcon application = LoadIcon(FrameIconId);
    QGuiApplication::setWindowIcon(application);
    // A copied QIcon keeps its cacheKey and one built anew gets another, so equal keys show that
    // FrameIcon handed back the application's icon.
    EXPECT_EQ(FrameIcon().cacheKey(), application.cacheKey());
    QGuiApplication::setWindowIcon(before);
}

// While a PngsAhead lives, the pictures a window opens with come decoded
// from it, the same each time they are asked for and the same as read from
// their files; the About box's logo is not among them, and once it has gone
// every picture is read again.
TEST(Images, PicturesReadAheadAreTheFilesOwn) {
    // Decodes directly with QImageReader, going round ReadPng, so that the expected picture
    // doesn't depend on what was read ahead.
    auto fromFile = [](const QString& path) {
        QImageReader reader(path, "png");
        return reader.read();
    };
    const std::vector<QString> ahead = {BitmapPath(101), HighDensityPath(BitmapPath(170)), IconPath(FrameIconId),
                                        HighDensityPath(IconPath(DocumentIconId)), ApplicationIconPath()};
    const std::vector<QString> notAhead = {BitmapPath(LogoBitmapId), HighDensityPath(BitmapPath(LogoBitmapId))};
    {
        // The inner braces set the lifetime of pngs: it is destroyed before the last three lines,
        // which need it gone.
        PngsAhead pngs;
        pngs.Wait();
        for (const QString& path : ahead) {
            const QImage image = ReadPng(path);
            EXPECT_EQ(image, fromFile(path)) << path.toStdString();
            // Equal pixels can't tell a kept picture from one decoded again, but cacheKey can:
            // images sharing their data have the same key, and each decoding gives a new one.
            EXPECT_EQ(ReadPng(path).cacheKey(), image.cacheKey()) << path.toStdString();
        }
        for (const QString& path : notAhead) {
            const QImage image = ReadPng(path);
            EXPECT_EQ(image, fromFile(path)) << path.toStdString();
            EXPECT_NE(ReadPng(path).cacheKey(), image.cacheKey()) << path.toStdString();
        }
    }
    // The same path that gave one key twice inside the braces must now give two.
    const QImage again = ReadPng(ahead.front());
    EXPECT_EQ(again, fromFile(ahead.front()));
    EXPECT_NE(ReadPng(ahead.front()).cacheKey(), again.cacheKey());
}

// Each picture is drawn again at twice its pixels, and what asks for it at a
// device pixel ratio of 2 gets that drawing, painting at the 1x size.
TEST(Images, EveryPictureHasItsTwiceAsDenseDrawing) {
    struct Case {
        int Id;
        QSize Size; // at 1x
        bool Icon;
    };
    std::vector<Case> cases;
    for (int command : {101, 102, 104, 108, 120, 121, 122, 160, 161, 170})
        cases.push_back({command, QSize(20, 20), false});
    cases.push_back({LogoBitmapId, QSize(128, 96), false});
    cases.push_back({FrameIconId, QSize(32, 32), true});
    cases.push_back({DocumentIconId, QSize(32, 32), true});
    for (const Case& c : cases) {
        const QString path = c.Icon ? IconPath(c.Id) : BitmapPath(c.Id);
        // The dense file has double the width and height: 40x40 for a glyph, 64x64 for an icon,
        // 256x192 for the logo.
        EXPECT_EQ(QImage(HighDensityPath(path)).size(), c.Size * 2) << c.Id;
        if (c.Icon) {
            const QIcon icon = LoadIcon(c.Id);
            // QIcon doesn't enlarge a pixmap beyond what it holds, so getting 64x64 for a 32x32
            // request at ratio 2 shows that the dense drawing was added to the icon.
            EXPECT_EQ(icon.pixmap(c.Size, 2.0).size(), c.Size * 2) << c.Id;
            EXPECT_EQ(icon.pixmap(c.Size, 1.0).size(), c.Size) << c.Id;
            continue;
        }
        const QImage dense = LoadBitmap(c.Id, 2);
        EXPECT_EQ(dense.size(), c.Size * 2) << c.Id;
        // The image has to carry its ratio as well as its pixels: 40 pixels at ratio 2 paint as
        // 20. Without the ratio a glyph would paint at twice its size.
        EXPECT_EQ(dense.deviceIndependentSize().toSize(), c.Size) << c.Id;
        EXPECT_EQ(LoadBitmap(c.Id, 1).size(), c.Size) << c.Id;
        if (c.Id != LogoBitmapId) {
            const QIcon glyph = LoadGlyphIcon(c.Id);
            EXPECT_EQ(glyph.pixmap(c.Size, 2.0).size(), c.Size * 2) << c.Id;
            EXPECT_EQ(glyph.pixmap(c.Size, 2.0, QIcon::Disabled).size(), c.Size * 2) << c.Id;
        }
    }
}

TEST(Images, ADisabledGlyphIsTheSameShapeInLightGrey) {
    for (int command : {101, 121, 170}) {
        const QImage glyph = LoadBitmap(command).convertToFormat(QImage::Format_ARGB32);
        const QImage off = DisabledGlyph(glyph);
        // Fatal, because the loops read both images at the glyph's coordinates.
        ASSERT_EQ(off.size(), glyph.size());
        int changed = 0;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) {
                // Alpha has to match at each pixel, which keeps the shape. Colour is checked only
                // where something shows, so fully transparent pixels are passed over.
                const QRgb was = glyph.pixel(x, y), now = off.pixel(x, y);
                EXPECT_EQ(qAlpha(now), qAlpha(was)) << command << " at " << x << "," << y;
                if (qAlpha(was) == 0)
                    continue;
                // Grey, and no darker than mid grey: navy ink (gray 15) is 135.
                EXPECT_TRUE(qRed(now) == qGreen(now) && qGreen(now) == qBlue(now)) << command;
                EXPECT_GE(qRed(now), 128) << command;
                changed += now != was;
            }
        // Guards against a glyph returned untouched, which would pass the checks above if it were
        // already light grey.
        EXPECT_GT(changed, 0) << command;
    }
}

TEST(AboutTemplate, VersionLineAndLinePlaces) {
    EXPECT_EQ(AboutLines[0], "Porchlit - Version " PORCHLIT_VERSION);
    EXPECT_EQ(AboutDialogTemplate.Width, 208);
    EXPECT_EQ(AboutDialogTemplate.Height, 110);
    EXPECT_EQ(AboutLinePosition(0).X, 158);
    EXPECT_EQ(AboutLinePosition(5).Y, 90);
    EXPECT_EQ(AboutLinePosition(6).X, 10);
    EXPECT_EQ(AboutLinePosition(6).Y, 111);
    EXPECT_EQ(AboutLinePosition(9).Y, 159);
}

// Loads the help source afresh for each test. A fatal failure in SetUp keeps the test body from
// running, so the tests use Help without checking that it loaded.
class HelpFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = HelpFile::Load(QStringLiteral(PORCHLIT_HELP_SOURCE));
        ASSERT_TRUE(loaded.has_value());
        Help = *loaded;
    }
    HelpFile Help;
};

TEST_F(HelpFileTest, ContentsHowToAndTheDialogContexts) {
    ASSERT_NE(Help.Find(HelpContentsTopic), nullptr);
    ASSERT_NE(Help.Find(HelpOnHelpTopic), nullptr);
    const char* titles[] = {"Property Information", "Loan Program Costs", "Special Ad", "Your Name and Company",
                            "Listing Sheet"};
    // Contexts count from 1 and the titles from 0, hence context - 1. Number 6 is the first
    // without a topic and must give null.
    for (unsigned long context = 1; context <= 5; ++context) {
        const HelpTopic* topic = Help.FindContext(context);
        ASSERT_NE(topic, nullptr) << context;
        EXPECT_EQ(topic->Title, titles[context - 1]);
    }
    EXPECT_EQ(Help.FindContext(6), nullptr);
}

TEST_F(HelpFileTest, DialogTopicsDoNotSayAClickOnThePageOpensThem) {
    // A click on a section always opens the font chooser, never an editing dialog.
    for (unsigned long context = 1; context <= 5; ++context) {
        const HelpTopic* topic = Help.FindContext(context);
        ASSERT_NE(topic, nullptr) << context;
        // The body is cut at each full stop, and "font" must stand in the same piece as "click".
        // "Click a section to change its font" passes; "Click a section. The font changes" fails.
        // "click" matches in either case, "font" only in lower case.
        for (const QString& sentence : topic->Body.split(QLatin1Char('.')))
            if (sentence.contains(QStringLiteral("click"), Qt::CaseInsensitive)) {
                EXPECT_TRUE(sentence.contains(QStringLiteral("font"))) << sentence.toStdString();
            }
    }
}

TEST_F(HelpFileTest, EveryLinkLeadsToATopicAndEveryMenuCommandHasOne) {
    // All ids are gathered before a link is followed, so a topic may link to one that comes later.
    QSet<QString> ids;
    for (const HelpTopic& t : Help.Topics()) {
        EXPECT_FALSE(ids.contains(t.Id)) << "twice: " << t.Id.toStdString();
        ids.insert(t.Id);
    }
    const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    // A set, so a topic linked twice from the contents counts once.
    QSet<QString> linkedFromContents;
    for (const HelpTopic& t : Help.Topics())
        for (auto it = link.globalMatch(t.Body); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(ids.contains(target)) << t.Id.toStdString() << " -> " << target.toStdString();
            if (t.Id == HelpContentsTopic)
                linkedFromContents.insert(target);
        }
    // Each command of the document menu is reached from the contents.
    int commands = 0;
    for (const MenuPopup& popup : DocumentMenu().Popups)
        for (const MenuItem& item : popup.Items)
            commands += item.IsSeparator() ? 0 : 1;
    // Only the numbers are compared, so a command added to the document menu needs a "cmd-" topic
    // linked from the contents in the same change. "cmd-windowlist" is left out because the window
    // list's commands are not items of the menu tables.
    int commandTopics = 0;
    for (const QString& id : linkedFromContents)
        commandTopics += id.startsWith("cmd-") && id != "cmd-windowlist";
    EXPECT_EQ(commandTopics, commands);
}

TEST_F(HelpFileTest, PartialKeysFindKeywordsWhateverTheirCase) {
    struct Case {
        const char* Typed;
        const char* Keyword;
    };
    for (const Case c : {Case{"qual", "Qualifying rate"}, Case{"PORCH", "PORCHLIT.INI"}, Case{"owner", "Owner"}}) {
        const int row = Help.FirstKeywordMatching(c.Typed);
        // Fatal, because -1 means no match and can't be used as a row of Keywords().
        ASSERT_GE(row, 0) << c.Typed;
        EXPECT_EQ(Help.Keywords()[row], c.Keyword) << c.Typed;
    }
    EXPECT_EQ(Help.FirstKeywordMatching("zzz"), -1);
    EXPECT_FALSE(Help.TopicsFor("Owner").isEmpty());
}

TEST(HelpFileParse, SectionsWithoutIdAreSkippedAndTitlesComeFromHeadings) {
    // Four sections go in and three topics come out: "a" is complete, the second has no id and is
    // dropped, "b" has no heading, and the heading of "c" is only blanks.
    const HelpFile help = HelpFile::Parse(QStringLiteral(
        "<style>h1{}</style><section id=\"a\" data-context=\"7\" data-keywords=\"x; y;\"><h1>First &amp; one</h1>"
        "</section><section><h1>none</h1></section><section id=\"b\">no heading</section>"
        "<section id=\"c\"><h1> &nbsp; </h1></section>"));
    ASSERT_EQ(help.Topics().size(), 3);
    EXPECT_EQ(help.Topics()[0].Title, "First & one");
    EXPECT_EQ(help.Topics()[0].Context, 7u);
    // "x; y;" is split at the semicolons and trimmed, and the empty piece after the last one is
    // dropped.
    EXPECT_EQ(help.Topics()[0].Keywords, (QStringList{"x", "y"}));
    // Without a usable heading the id serves as the title, so a topic still has a name to show.
    EXPECT_EQ(help.Topics()[1].Title, "b");
    EXPECT_EQ(help.Topics()[2].Title, "c"); // a heading that reads as nothing
    // The style rules stand outside the sections, yet the page built for a single topic must carry
    // them.
    EXPECT_TRUE(help.PageHtml(help.Topics()[0]).contains("h1{}"));
}

} // namespace
} // namespace porchlit

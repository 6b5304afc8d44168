/*
 * Sends made-up drag and drop events to the frame, the MDI area and a document's view, then
 * compares the windows and message boxes that result with the files dropped. Paths become URLs on
 * the way in and captions on the way out through one conversion, so the two sides can be compared
 * directly. A widget must accept the enter event before it gets the drop, and the windows are
 * looked at only after Settle has been called. The last test needs no widgets: it builds a drop
 * list and opens it through a callback.
 */
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include "shell/file_drop.h"
#include "shell_fixture.h"

namespace porchlit::test {
namespace {

// Decodes the path's bytes as a file name rather than as plain text, which is how Qt itself reads
// names from the disk.
QString Name(const fs::path& path) {
    return QFile::decodeName(path.string().c_str());
}

QList<QUrl> Urls(const std::vector<fs::path>& paths) {
    QList<QUrl> urls;
    for (const fs::path& path : paths)
        urls << QUrl::fromLocalFile(Name(path));
    return urls;
}

class Drops : public ShellTest {
protected:
    // Drags the URLs onto the widget and lets go, as a file manager would.
    // True when the widget took the drag.
    bool Drop(QWidget* target, const QList<QUrl>& urls, QPoint point = {40, 60}) {
        // The events keep only a pointer to this data, so it has to outlive both sends. sendEvent
        // returns after the handler has run, which makes a local enough.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // Refusing the enter event ends the drag: no drop is sent, so a false result here also
        // means that no file was offered for opening.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        Settle();
        return drop.isAccepted();
    }

    // Gives house0.PLT, house1.PLT and so on, 1424 bytes long: a size that opens, where 1423 and
    // 1425 are refused.
    std::vector<fs::path> Documents(int count) {
        std::vector<fs::path> paths;
        for (int i = 0; i < count; ++i)
            paths.push_back(WriteFile("house" + std::to_string(i) + ".PLT", 1424));
        return paths;
    }
};

TEST_F(Drops, ThreeFilesOpenInTheirOrderTheLastActive) {
    std::vector<fs::path> files = Documents(3);
    // The order becomes house2, house1, house0, so opening by sorted name would fail the caption
    // check.
    std::swap(files[0], files[2]); // the desktop's order, not the names'
    ASSERT_TRUE(Drop(&MainFrame(), Urls(files)));
    EXPECT_EQ(Captions(), QStringList({Name(files[0]), Name(files[1]), Name(files[2])}));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->windowTitle(), Name(files[2]));
    EXPECT_EQ(Active()->State.Untitled, 0);
    EXPECT_TRUE(Boxes.empty());
}

// A bad file must not stop those after it: good2 comes last and still opens. The web address
// neither opens, nor gets a box, nor makes the frame refuse the drop.
TEST_F(Drops, GoodFilesOpenAndEachBadOneSaysWhy) {
    const fs::path good1 = WriteFile("good1.PLT", 1424);
    const fs::path shortFile = WriteFile("short.PLT", 1000);
    const fs::path missing = File("missing.PLT");
    const fs::path folder = File("folder.PLT");
    fs::create_directory(folder);
    const fs::path good2 = WriteFile("good2.PLT", 1424);

    QList<QUrl> urls = Urls({good1, shortFile, missing, folder, good1, good2});
    urls.insert(1, QUrl("https://example.com/house.PLT")); // not a local file: left out
    ASSERT_TRUE(Drop(&MainFrame(), urls));

    // An open file opens again in a window of its own.
    EXPECT_EQ(Captions(), QStringList({Name(good1), Name(good1), Name(good2)}));
    ASSERT_EQ(Boxes.size(), 3u);
    const struct {
        fs::path File;
        const char* Text;
    } expected[] = {{shortFile, "Is not an Porchlit file, wrong size!"},
                    {missing, "Cannot open file!"},
                    {folder, "Cannot open file!"}};
    // Boxes come in drop order, with the path as caption. The size assertion above keeps the index
    // in range.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Boxes[i].Caption, Name(expected[i].File)) << i;
        EXPECT_EQ(Boxes[i].Text, expected[i].Text) << i;
    }
}

TEST_F(Drops, ThirtyOneFilesAllOpen) {
    const std::vector<fs::path> files = Documents(31);
    ASSERT_TRUE(Drop(&MainFrame(), Urls(files)));
    QStringList expected;
    for (const fs::path& file : files)
        expected << Name(file);
    EXPECT_EQ(Captions(), expected);
    EXPECT_EQ(Active()->windowTitle(), expected.last());
}

TEST_F(Drops, OnTheMdiAreaOrAWindowInItLikeOnTheFrame) {
    const std::vector<fs::path> files = Documents(2);
    // The viewport is the target because a scroll area, which the MDI area is, receives its mouse
    // and drag events there.
    ASSERT_TRUE(Drop(MdiClient().viewport(), Urls({files[0]}), {300, 200}));
    EXPECT_EQ(Captions(), QStringList({Name(files[0])}));

    // A document's own view passes the drop up to the MDI area.
    ASSERT_NE(Active(), nullptr);
    ASSERT_TRUE(Drop(Active()->View()->viewport(), Urls({files[1]})));
    EXPECT_EQ(Captions(), QStringList({Name(files[0]), Name(files[1])}));
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(Drops, NothingButLocalFilesIsTaken) {
    EXPECT_FALSE(Drop(&MainFrame(), {QUrl("https://example.com/house.PLT"), QUrl("ftp://host/a.PLT")}));
    // A path given as plain text is not a URL and yields no file, and null data yields an empty
    // list.
    QMimeData text;
    text.setText("/tmp/house.PLT");
    EXPECT_TRUE(DroppedFiles(&text).isEmpty());
    EXPECT_TRUE(DroppedFiles(nullptr).isEmpty());
    EXPECT_TRUE(Captions().isEmpty());
    EXPECT_TRUE(Boxes.empty());
}

TEST(DropList, KeepsItsOwnCopiesInOrderAndOpensFirstToLast) {
    QStringList files{"/a/one.PLT", "/b/two words.PLT", "/c/three.PLT"};
    FileDropList drops = MakeDropList(files, QPoint(-4, 12), false);
    // Emptying the source list shows that the entries hold strings of their own. The negative x
    // must also come through unchanged.
    files.clear();
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[1].FilePath, "/b/two words.PLT");
    EXPECT_EQ(drops[1].DropPoint, QPoint(-4, 12));
    EXPECT_FALSE(drops[1].DroppedInClient);

    std::vector<std::string> opened;
    OpenDroppedFiles(drops, [&](const std::string& path) { opened.push_back(path); });
    EXPECT_EQ(opened, (std::vector<std::string>{"/a/one.PLT", "/b/two words.PLT", "/c/three.PLT"}));
    OpenDroppedFiles(drops, {}); // no open routine: nothing happens
}

} // namespace
} // namespace porchlit::test

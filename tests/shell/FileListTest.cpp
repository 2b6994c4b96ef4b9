/*
 * Drives the main window's controller through its file list: deleting rows, moving the selection,
 * dragging rows out, dropping files, progress cells, input during a conversion run, and the list's
 * text helpers. ControllerFixture resets the test environment and then builds a fresh controller
 * over the shipped catalogue with shared fake prompts. Its helpers fill the list with generated
 * rows and read back their base names. Table-driven cases run as parameterised suites named from
 * their own data. The run-related tests depend on calling startConvertOperation before
 * setConvertOperationFinshed, since state hidden during a run, such as the selection, only returns
 * when the run ends.
 */
#include "ShellTestSupport.h"

#include "platform/SystemBeep.h"
#include "views/BDDiscreteProgressCell.h"

#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace {

struct ControllerFixture : ::testing::Test {
    // The environment is reset before the controller is built, so every test starts from the same
    // state; the prompts object is kept so a test holds the same instance the controller was
    // given.
    void SetUp() override {
        TestEnvironment::reset();
        prompts = std::make_shared<FakePrompts>();
        controller = std::make_unique<QVMainAppController>(shippedCatalogue(), prompts);
    }
    // Appends count generated rows, then asks the controller to re-check its drag tips; this keeps
    // the drop area's visibility in step with the row count, which the delete cases check at their
    // end.
    void addRows(int count, const QString& folder = {}) {
        controller->fileList().appendMusics(makeRows(count, folder));
        controller->checkShouldShowDragTips();
    }
    // Returns each row's file name without its last suffix, in list order, so tests can compare
    // whole orders and see which row sits at an index after a change.
    QStringList names() const {
        QStringList out;
        for (const auto& music : controller->fileList().musics())
            out << QFileInfo(music->strFilePath).completeBaseName();
        return out;
    }
    std::shared_ptr<FakePrompts> prompts;
    std::unique_ptr<QVMainAppController> controller;
};

// One row of the delete table: rows created, rows selected before the delete, indexes passed to
// deleteIndexes, the single index expected selected afterwards with its name, and the row count
// left.
struct DeleteCase {
    const char* name;
    int count;
    std::vector<int> selected;
    std::vector<int> deleted;
    int expectedSelection; // new index; -1 none
    QString expectedSelectedName;
    int expectedCount;
};

// Lets gtest print a failing case by its name instead of a byte dump of the struct.
void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class DeleteRules : public ControllerFixture, public ::testing::WithParamInterface<DeleteCase> {};

// After the delete, either exactly one row is selected or, when expectedSelection is negative,
// none is; the drop area must be visible to the window only when the list became empty.
TEST_P(DeleteRules, RemovesRowsAndSelectsTheNeighbour) {
    const DeleteCase& c = GetParam();
    addRows(c.count);
    controller->selectRows(c.selected);
    controller->deleteIndexes(c.deleted);
    EXPECT_EQ(controller->getMusicCount(), c.expectedCount);
    const std::vector<int> selection = controller->selectedRows();
    if (c.expectedSelection < 0) {
        EXPECT_TRUE(selection.empty());
    } else {
        // ASSERT stops the case on a wrong selection, so names().at is reached only with an index
        // that exists.
        ASSERT_EQ(selection, std::vector<int>{c.expectedSelection});
        EXPECT_EQ(names().at(c.expectedSelection), c.expectedSelectedName);
    }
    EXPECT_EQ(controller->dropInTipsView()->isVisibleTo(controller->window()),
              c.expectedCount == 0);
}

// Each case name also becomes the test name through the last lambda. Worked for the repeats case:
// six rows with {4, 1, 4} lose rows 1 and 4 once each, leaving track 00, 02, 03 and 05, and index
// 3 now holds track 05, the row after the last deleted one.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteRules,
    ::testing::Values(
        // Deleting rows 2 to 4 of 10 selects the row formerly at 5.
        DeleteCase{"MiddleRowsSelectTheRowAfter",
                   10,
                   {2, 3, 4},
                   {2, 3, 4},
                   2,
                   QStringLiteral("track 05"),
                   7},
        // The last rows: the row before the first deleted one.
        DeleteCase{
            "LastRowsSelectTheRowBefore", 5, {3, 4}, {3, 4}, 2, QStringLiteral("track 02"), 3},
        // First and last of three: the remaining row.
        DeleteCase{
            "FirstAndLastLeaveTheMiddle", 3, {0, 2}, {0, 2}, 0, QStringLiteral("track 01"), 1},
        // Everything: no selection, the drop area is back.
        DeleteCase{"EveryRowShowsTheDropArea", 4, {}, {0, 1, 2, 3}, -1, QString(), 0},
        // Out-of-range indexes are ignored; the valid one follows the rules.
        DeleteCase{
            "OutOfRangeIndexesAreIgnored", 5, {1}, {1, 99, -3}, 1, QStringLiteral("track 02"), 4},
        // Only out-of-range indexes: nothing happens.
        DeleteCase{"OnlyOutOfRangeIndexesChangeNothing",
                   5,
                   {2},
                   {-1, 5, 7},
                   2,
                   QStringLiteral("track 02"),
                   5},
        // Unordered with repeats.
        DeleteCase{
            "UnorderedRepeatsCountOnce", 6, {}, {4, 1, 4}, 3, QStringLiteral("track 05"), 4}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// A move case: rows created, rows selected, the step passed to moveSelectedTo, and the one row
// expected selected afterwards.
struct MoveCase {
    int count;
    std::vector<int> selected;
    int direction;
    int expected;
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.count << " rows, move " << c.direction << " to row " << c.expected;
}

class MoveRules : public ControllerFixture, public ::testing::WithParamInterface<MoveCase> {};

// The row order must stay the same, because moving changes only which row is selected. The cases
// show three rules: with nothing selected either direction selects row 0, the first and last rows
// clamp, and a step of 7 from row 2 still lands on row 3, one row on.
TEST_P(MoveRules, MovesTheSelectionNotTheRows) {
    const MoveCase& c = GetParam();
    addRows(c.count);
    const QStringList before = names();
    controller->selectRows(c.selected);
    controller->moveSelectedTo(c.direction);
    EXPECT_EQ(controller->selectedRows(), std::vector<int>{c.expected});
    EXPECT_EQ(names(), before);
}

// "Of5FromRow2Down1": five rows, row 2 selected, one step down.
std::string moveCaseName(const ::testing::TestParamInfo<MoveCase>& info) {
    // A direction of 0 would produce Up0, since only values of 1 or more are named as down.
    const MoveCase& c = info.param;
    std::string name = "Of" + std::to_string(c.count) + "From";
    name += c.selected.empty() ? "Nothing" : "Row" + std::to_string(c.selected.front());
    name += c.direction >= 1 ? "Down" : "Up";
    return name + std::to_string(std::abs(c.direction));
}

INSTANTIATE_TEST_SUITE_P(Table, MoveRules,
                         ::testing::Values(MoveCase{5, {}, 1, 0}, MoveCase{5, {}, -1, 0},
                                           MoveCase{5, {0}, -1, 0}, MoveCase{5, {4}, 1, 4},
                                           MoveCase{5, {2}, 1, 3}, MoveCase{5, {2}, -1, 1},
                                           MoveCase{5, {2}, 7, 3}, MoveCase{1, {0}, 1, 0}),
                         moveCaseName);

// tableViewWriteRowsWithIndexes records rows 1 and 2 for a drag out. dragRowsToDelete removes them
// and forgets the record, so the second call finds nothing and 3 of the original 5 rows stay.
TEST_F(ControllerFixture, RowsDraggedOutAreRemovedOnce) {
    addRows(5);
    ASSERT_TRUE(controller->tableViewWriteRowsWithIndexes({1, 2}));
    controller->dragRowsToDelete();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("track 00"), QStringLiteral("track 03"),
                                    QStringLiteral("track 04")}));
    controller->dragRowsToDelete(); // the recorded rows are forgotten
    EXPECT_EQ(controller->getMusicCount(), 3);
}

// A row drag carries only the private row type and no URLs, so the table's own drop handling
// refuses it: validation answers IgnoreAction and accept returns false.
TEST_F(ControllerFixture, RowDragsCarryNoFileNamesAndAreRefusedDuringARun) {
    addRows(3);
    RMTableView* table = controller->tableView();
    controller->selectRows({1});
    QMimeData pasteboard;
    ASSERT_TRUE(table->prepareRowDrag(&pasteboard));
    EXPECT_TRUE(pasteboard.hasFormat(QLatin1String(QVFileListModel::kRowDragType)));
    EXPECT_FALSE(pasteboard.hasUrls());
    // Released back over the table: nothing is added and nothing removed.
    EXPECT_EQ(controller->tableViewValidateDropProposedRowProposedDropOperation(
                  table, &pasteboard, 0, RMTableViewDropOn),
              Qt::IgnoreAction);
    EXPECT_FALSE(
        controller->tableViewAcceptDropRowDropOperation(table, &pasteboard, 0, RMTableViewDropOn));
    // Entering and then ending the drag without an exit means the rows were released over the
    // table, so nothing is removed.
    table->draggingEntered();
    table->draggingEnded();
    EXPECT_EQ(controller->getMusicCount(), 3);

    // Released outside: the rows go.
    table->setShowsPoof(false);
    ASSERT_TRUE(table->prepareRowDrag(&pasteboard));
    table->draggingEntered();
    table->draggingExited();
    table->draggingEnded();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("track 00"), QStringLiteral("track 02")}));

    // Once a run starts, both ways of writing rows for a drag refuse, so dragRowsToDelete has
    // nothing recorded and both rows stay.
    controller->startConvertOperation();
    controller->selectRows({0});
    QMimeData during;
    EXPECT_FALSE(controller->tableViewWriteRowsWithIndexesToPasteboard(table, {0}, &during));
    EXPECT_FALSE(controller->tableViewWriteRowsWithIndexes({0}));
    controller->dragRowsToDelete();
    EXPECT_EQ(controller->getMusicCount(), 2);
}

TEST_F(ControllerFixture, FileDropsLightTheDropAreaAndAreRefusedWhileConverting) {
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("drop"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/a.mp3")));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/a.mp3")),
                  QUrl(QStringLiteral("https://example.org/x.mp3"))});
    // Only the local file URL becomes a dropped path; the https URL is left out of the list.
    EXPECT_EQ(QVMainAppController::droppedPaths(&data),
              QStringList{folder + QStringLiteral("/a.mp3")});
    RMTableView* table = controller->tableView();
    controller->window()->show();

    // An acceptable file drop over the table is answered with CopyAction and lights the drop area;
    // didDragExited puts the light out again.
    EXPECT_EQ(controller->tableViewValidateDropProposedRowProposedDropOperation(
                  table, &data, 0, RMTableViewDropAbove),
              Qt::CopyAction);
    EXPECT_TRUE(controller->dropInTipsView()->bHighlighted());
    controller->didDragExited();
    EXPECT_FALSE(controller->dropInTipsView()->bHighlighted());

    // While converting, file drops are refused. Loading a folder directly beeps once instead of
    // starting a load, and the state stays converting.
    controller->startConvertOperation();
    const int beeps = SystemBeep::count();
    EXPECT_EQ(controller->tableViewValidateDropProposedRowProposedDropOperation(
                  table, &data, 0, RMTableViewDropAbove),
              Qt::IgnoreAction);
    EXPECT_FALSE(
        controller->tableViewAcceptDropRowDropOperation(table, &data, 0, RMTableViewDropAbove));
    controller->loadAndParseFiles({folder});
    EXPECT_EQ(SystemBeep::count(), beeps + 1);
    EXPECT_EQ(controller->enumAppState(), QVAppStateConverting);

    // After the run, validation is called again to relight the drop area before the accept, and
    // the accept starts a load.
    controller->setConvertOperationFinshed();
    controller->tableViewValidateDropProposedRowProposedDropOperation(table, &data, 0,
                                                                      RMTableViewDropAbove);
    ASSERT_TRUE(controller->dropInTipsView()->bHighlighted());
    EXPECT_TRUE(
        controller->tableViewAcceptDropRowDropOperation(table, &data, 0, RMTableViewDropAbove));
    EXPECT_EQ(controller->enumAppState(), QVAppStateLoading);
    // A cancelled load puts the drop area's light out, as a finished one does.
    controller->clickCancelLoad();
    EXPECT_FALSE(controller->dropInTipsView()->bHighlighted());
}

TEST_F(ControllerFixture, ProgressCellsShowTheRowsProgressOnlyDuringARun) {
    // The progress cell shows a row's own dConvertProgress only during a run. Before the run the
    // bar exists but is hidden, and for row 5, past the two rows, the cell is left without a bar.
    addRows(2);
    controller->fileList().musicAt(0)->dConvertProgress = 37.0;
    BDDiscreteProgressCell cell;
    controller->tableViewWillDisplayCellForTableColumnRow(controller->tableView(), cell,
                                                          QVFileListModel::ColumnProgress, 0);
    ASSERT_TRUE(cell.progress());
    EXPECT_TRUE(cell.progress()->isHidden());
    controller->startConvertOperation();
    controller->tableViewWillDisplayCellForTableColumnRow(controller->tableView(), cell,
                                                          QVFileListModel::ColumnProgress, 0);
    EXPECT_FALSE(cell.progress()->isHidden());
    EXPECT_DOUBLE_EQ(cell.progress()->doubleValue(), 37.0);
    controller->tableViewWillDisplayCellForTableColumnRow(controller->tableView(), cell,
                                                          QVFileListModel::ColumnProgress, 5);
    EXPECT_EQ(cell.progress(), nullptr);
}

// During a run the list scrolls by wheel, keys and scroll bar, while its rows take no click,
// double click or key; the selection, hidden meanwhile, is back once the run ends.
TEST_F(ControllerFixture, DuringARunTheListScrollsWhileItsRowsTakeNothing) {
    // Each case tries a different input on the table. The controller is rebuilt before each one,
    // so no case inherits a scroll position, selection or run state from the case before.
    const std::function<void(RMTableView&)> cases[] = {
        [](RMTableView& t) { // the wheel
            // One wheel notch with a negative vertical angle delta, which scrolls the list down.
            QWheelEvent wheel({20, 20}, t.viewport()->mapToGlobal(QPointF(20, 20)), {}, {0, -120},
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(t.viewport(), &wheel);
        },
        [](RMTableView& t) { // a click on a row, then arrow keys
            QTest::mouseClick(t.viewport(), Qt::LeftButton, {}, {100, 60});
            QTest::keyClick(&t, Qt::Key_Down);
            QTest::keyClick(&t, Qt::Key_Down);
        },
        [](RMTableView& t) { // a double click on a row, then the scroll bar below its handle
            QTest::mouseDClick(t.viewport(), Qt::LeftButton, {}, {100, 40});
            QScrollBar* bar = t.verticalScrollBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, {bar->width() / 2, bar->height() - 30});
        },
    };
    // Forty rows in a 760 by 420 window leave rows below the visible area, so every case can push
    // the scroll bar value above 0.
    for (size_t i = 0; i < std::size(cases); ++i) {
        controller = std::make_unique<QVMainAppController>(shippedCatalogue(), prompts);
        addRows(40);
        controller->window()->resize(760, 420);
        controller->showWindow();
        RMTableView& table = *controller->tableView();
        controller->selectRows({3});
        controller->startConvertOperation();
        cases[i](table);
        // The list must have scrolled while no row became selected or current and no metadata
        // editor opened, which a double click would otherwise do.
        EXPECT_GT(table.verticalScrollBar()->value(), 0) << "case " << i;
        EXPECT_TRUE(controller->selectedRows().empty() && !table.currentIndex().isValid() &&
                    !controller->metadataEditor())
            << "nothing selected or opened, case " << i;
        // Finishing the run restores the selection of row 3 that was hidden when the run started.
        controller->setConvertOperationFinshed();
        EXPECT_EQ(controller->selectedRows(), std::vector<int>{3}) << "case " << i;
    }
}

// clickRemoveFiles with nothing selected beeps once and removes no row.
TEST_F(ControllerFixture, RemoveWithoutSelectionBeeps) {
    addRows(2);
    const int beeps = SystemBeep::count();
    controller->clickRemoveFiles();
    EXPECT_EQ(SystemBeep::count(), beeps + 1);
    EXPECT_EQ(controller->getMusicCount(), 2);
}

// displayName joins artist and title with " - " when both exist and uses the title alone when
// there is no artist. When the title is missing it falls back to the file name. The last three
// cases show that only the final suffix goes, that quotes and accents pass through, and that a
// name starting with a dot stays whole.
TEST(FileListNames, NameColumnPrefersTagsOverTheFileName) {
    struct Case {
        QString path, title, artist, expected;
    };
    const Case cases[] = {
        {QStringLiteral("/m/a song.mp3"), QStringLiteral("Title"), QStringLiteral("Band"),
         QStringLiteral("Band - Title")},
        {QStringLiteral("/m/a song.mp3"), QStringLiteral("Title"), QString(),
         QStringLiteral("Title")},
        {QStringLiteral("/m/a song.mp3"), QString(), QStringLiteral("Band"),
         QStringLiteral("Band - a song")},
        {QStringLiteral("/m/my.live.take.flac"), QString(), QString(),
         QStringLiteral("my.live.take")},
        {QStringLiteral("/m/-dash 'quote' é.wav"), QString(), QString(),
         QStringLiteral("-dash 'quote' é")},
        {QStringLiteral("/m/.hidden"), QString(), QString(), QStringLiteral(".hidden")},
    };
    for (const Case& c : cases) {
        const auto row = makeRow(c.path, 0, c.title, c.artist);
        EXPECT_EQ(QVFileListModel::displayName(*row), c.expected) << c.path.toStdString();
    }
}

// The model reports its first two column identifiers and its third header. ProgressRole holds no
// value and the row's discrete progress stays hidden until setConverting(true). QVProgressSyncing
// is then reported as 100.0, and musicAt answers nullptr outside 0 to count - 1.
TEST(FileListModel, ColumnsAndProgressFollowTheRun) {
    QVFileListModel model;
    model.appendMusics({makeRow(QStringLiteral("/m/one.mp3"), 10, QStringLiteral("One")),
                        makeRow(QStringLiteral("/m/two.wav"))});
    EXPECT_EQ(model.columnIdentifier(0), QStringLiteral("Name"));
    EXPECT_EQ(model.columnIdentifier(1), QStringLiteral("Output Name"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Progress"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("One"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("two"));
    EXPECT_FALSE(model.data(model.index(0, 2), QVFileListModel::ProgressRole).isValid());
    EXPECT_TRUE(model.musicAt(0)->discreteProgress()->isHidden());

    model.setConverting(true);
    model.musicAt(0)->dConvertProgress = 42.0;
    model.musicAt(1)->dConvertProgress = QVProgressSyncing;
    EXPECT_DOUBLE_EQ(model.data(model.index(0, 2), QVFileListModel::ProgressRole).toDouble(), 42.0);
    EXPECT_DOUBLE_EQ(model.data(model.index(1, 2), QVFileListModel::ProgressRole).toDouble(),
                     100.0);
    EXPECT_FALSE(model.musicAt(0)->discreteProgress()->isHidden());
    EXPECT_EQ(model.musicAt(-1), nullptr);
    EXPECT_EQ(model.musicAt(2), nullptr);
}

// The written files hold 1 MiB, 512 KiB and 512 KiB, which sum to 2 MiB and show as 2.0 MB.
// gone.mp3 is never written, so it is left out of the file count and its 7200 s are left out of
// the hours. A list holding only the missing file, or no rows at all, gives an empty line.
TEST(FileListSummary, CountsReadableFilesWithHoursToOneDecimal) {
    const QString folder = TestEnvironment::makeTempFolder(QStringLiteral("summary"));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/a.mp3"), QByteArray(1048576, 'a')));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/b.mp3"), QByteArray(524288, 'b')));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/c.mp3"), QByteArray(524288, 'c')));
    const QVMusicList rows = {makeRow(folder + QStringLiteral("/a.mp3"), 1800),
                              makeRow(folder + QStringLiteral("/b.mp3"), 1800),
                              makeRow(folder + QStringLiteral("/c.mp3"), 360),
                              makeRow(folder + QStringLiteral("/gone.mp3"), 7200)};
    // 3960 s is 1.1 hours: every duration counts, not just whole hours.
    EXPECT_EQ(QVMainAppController::summaryLine(rows), QStringLiteral("3 files, 1.1 hours, 2.0 MB"));
    EXPECT_EQ(QVMainAppController::summaryLine({rows.back()}), QString());
    EXPECT_EQ(QVMainAppController::summaryLine({}), QString());
}

// With twelve failed rows the message lists the first eleven names one per line and ends with
// "..." in place of the rest, so it holds eleven line breaks. With eleven rows all of them are
// listed, ending with a line break and no dots.
TEST(FileListAlert, NamesElevenFailedFilesThenDots) {
    QVMusicList failed;
    for (int i = 0; i < 12; ++i)
        failed.push_back(makeRow(QStringLiteral("/junk/bad %1.mp3").arg(i)));
    const QString twelve = QVMainAppController::failedLoadMessage(failed);
    EXPECT_EQ(twelve.count(QLatin1Char('\n')), 11);
    EXPECT_TRUE(twelve.startsWith(QStringLiteral("bad 0.mp3\nbad 1.mp3\n")));
    EXPECT_TRUE(twelve.endsWith(QStringLiteral("bad 10.mp3\n...")));
    EXPECT_FALSE(twelve.contains(QStringLiteral("bad 11.mp3")));

    failed.pop_back();
    const QString eleven = QVMainAppController::failedLoadMessage(failed);
    EXPECT_TRUE(eleven.endsWith(QStringLiteral("bad 10.mp3\n")));
    EXPECT_FALSE(eleven.contains(QStringLiteral("...")));
}

} // namespace

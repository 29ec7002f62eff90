/*
 * Checks how the main window's state is read from and written to the "Restore" section of the
 * settings store. It covers the first-start defaults for a 1280x1024 screen, the round trip of
 * every value, a maximized close, the last folder with and without a specific start folder, and
 * stored values that are unreadable or out of range. The fixture gives each test its own temporary
 * home, and every read or write through Read and Write opens a fresh TSettingsStore.
 */
#include "platform/settingsstore.h"
#include "shell/model/mainwindowstate.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// The settings store lives in a temporary home, so that no test touches the user's own.
class MainWindowStateTest : public testing::Test {
protected:
    // A fatal failure here skips the test body, so nothing is written unless the store's file lies
    // inside the temporary home.
    void SetUp() override { ASSERT_TRUE(TSettingsStore::StorePath().startsWith(home_.root())); }

    // Reads as for the fixed 1280x1024 screen. With specificFolder set, the last folder is neither
    // read nor kept.
    static TMainWindowState Read(bool specificFolder = false) {
        return ReadMainWindowState(TSettingsStore(), Screen, specificFolder);
    }
    static void Write(const TMainWindowState& state, bool specificFolder = false) {
        TSettingsStore store;
        WriteMainWindowState(store, state, specificFolder);
    }

    // A state that differs from a first start's in every value.
    static TMainWindowState Changed() {
        TMainWindowState state;
        state.Height = 510;
        state.Width = 620;
        state.Top = 33;
        state.Left = 44;
        state.Maximized = false;
        state.Split1 = 211;
        state.Split2 = 122;
        state.ListStyle = 2;
        state.SortColumn = 3;
        state.SortDir = 2;
        state.LastFolder = QByteArray("/photos/");
        state.Monitor = 1;
        return state;
    }

    // With this size the centred defaults come out as 128 and 113, the same as
    // DefaultWindowGeometry's 1280x1024 case.
    static constexpr QSize Screen{1280, 1024};
    TemporaryUserFolders home_;
};

// With nothing stored, Top and Left are the centred place of the 1024x768 default size, and every
// other field keeps TMainWindowState's own default.
TEST_F(MainWindowStateTest, FirstStartGivesEveryDefault) {
    TMainWindowState expected;
    expected.Height = 768;
    expected.Width = 1024;
    expected.Top = 113;
    expected.Left = 128;
    EXPECT_EQ(Read(), expected);
    EXPECT_EQ(DefaultMainWindowState(Screen), expected);
    EXPECT_FALSE(Read().LastFolder) << "no last folder: the pictures folder opens";
}

// Only the size is stored, so the place is centred on it: top (1024-30-500)/2=247, left
// (1280-600)/2=340.
TEST_F(MainWindowStateTest, PlaceDefaultsCentreTheStoredSize) {
    {
        TSettingsStore store;
        store.WriteInteger("Restore", "Height", 500);
        store.WriteInteger("Restore", "Width", 600);
    }
    const TMainWindowState state = Read();
    EXPECT_EQ(state.Top, (1024 - 30 - 500) / 2);
    EXPECT_EQ(state.Left, (1280 - 600) / 2);
}

// Monitor is written, and the store holds 1 afterwards, but the state read back has 0.
TEST_F(MainWindowStateTest, EveryValueWrittenIsReadBack) {
    Write(Changed());
    TMainWindowState expected = Changed();
    expected.Monitor = 0; // written for others, never read back
    EXPECT_EQ(Read(), expected);
    EXPECT_EQ(TSettingsStore().ReadInteger("Restore", "Monitor", 0), 1);
}

// Writing a maximized state leaves the stored size and place of the last normal close as they
// were; only Maximized changes.
TEST_F(MainWindowStateTest, MaximizedKeepsTheGeometryOfTheLastNormalClose) {
    Write(Changed());
    TMainWindowState maximized = Changed();
    maximized.Maximized = true;
    maximized.Height = maximized.Width = 900;
    maximized.Top = maximized.Left = 0;
    Write(maximized);
    TMainWindowState expected = Changed();
    expected.Maximized = true;
    expected.Monitor = 0;
    EXPECT_EQ(Read(), expected);
}

// With a specific folder the stored last folder is not read, and a write removes it, so a later
// plain read finds none either.
TEST_F(MainWindowStateTest, SpecificFolderNeitherReadsNorKeepsTheLastFolder) {
    Write(Changed());
    EXPECT_FALSE(Read(true).LastFolder) << "not read with a specific start folder";
    Write(Changed(), true);
    EXPECT_FALSE(TSettingsStore().ValueExists("Restore", "LastFolder"));
    EXPECT_FALSE(Read().LastFolder);
}

// An empty LastFolder is kept as an empty block rather than no value; ChooseStartFolder opens the
// home folder for it.
TEST_F(MainWindowStateTest, EmptyLastFolderStaysApartFromNone) {
    TMainWindowState state = Changed();
    state.LastFolder = QByteArray();
    Write(state);
    ASSERT_TRUE(Read().LastFolder);
    EXPECT_TRUE(Read().LastFolder->isEmpty()) << "an empty block stands for the top of the tree";
}

// Text where a number or switch belongs gives that field's default: 768 for Height, 300 for
// Split1, false for Maximized and 4 for ListStyle.
TEST_F(MainWindowStateTest, UnreadableValuesGiveTheirDefaults) {
    {
        TSettingsStore store;
        store.WriteString("Restore", "Height", "tall");
        store.WriteString("Restore", "Split1", "wide");
        store.WriteString("Restore", "Maximized", "yes");
        store.WriteString("Restore", "ListStyle", "thumbnails");
    }
    const TMainWindowState state = Read();
    EXPECT_EQ(state.Height, 768);
    EXPECT_EQ(state.Split1, 300);
    EXPECT_FALSE(state.Maximized);
    EXPECT_EQ(state.ListStyle, 4);
}

// The settings file can be edited by hand: places and sizes that would overflow the window's
// rectangle are brought into range as they are read.
TEST_F(MainWindowStateTest, PlacesAndSizesOutOfRangeAreBroughtIntoIt) {
    // Places are clamped to -M..M, and sizes and splitter positions to 0..M, so INT32_MAX becomes
    // M and -1 becomes 0.
    constexpr int32_t M = 16777215; // the farthest a stored place or size may reach
    const struct {
        const char* key;
        int32_t stored;
        int32_t TMainWindowState::*field;
        int32_t expected;
    } cases[] = {
        {"Left", INT32_MAX, &TMainWindowState::Left, M},
        {"Top", INT32_MIN, &TMainWindowState::Top, -M},
        {"Width", INT32_MAX, &TMainWindowState::Width, M},
        {"Height", -1, &TMainWindowState::Height, 0},
        {"Split1", INT32_MIN, &TMainWindowState::Split1, 0},
        {"Split2", INT32_MAX, &TMainWindowState::Split2, M},
    };
    // Each case starts again from the full Changed state and overwrites one key, so only that
    // field is out of range.
    for (const auto& c : cases) {
        Write(Changed());
        TSettingsStore().WriteInteger("Restore", QLatin1String(c.key), c.stored);
        EXPECT_EQ(Read().*c.field, c.expected) << c.key;
    }
    // A width out of range no longer overflows the centring of a place that is not stored.
    {
        TSettingsStore store;
        store.DeleteValue("Restore", "Left");
        store.WriteInteger("Restore", "Width", INT32_MIN);
    }
    // The stored width INT32_MIN is clamped to 0 before centring, so Left is (1280-0)/2=640 and
    // not the result of an overflowed sum.
    EXPECT_EQ(Read().Left, Screen.width() / 2);
}

} // namespace

// The make window's last two buttons on a display of the test's own, as a
// user meets them: "Save ROM as…" asks where through Qt's file dialog and
// writes the cartridge there whole (an earlier file replaced only when the
// user says so, and kept whole when the copy fails, with nothing
// half-written left); "Open folder" asks the desktop to show the work
// folder (here a handler of the test's own takes the desktop's place), and
// says so when the desktop has no program for it.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>

#include "faulty_file_system.h"
#include "machine_fixture.h"
#include "make_window.h"
#include "probe_ascii.h"
#include "stand_in_make_chain.h"
#include "temporary_folder.h"
#include "test_files.h"

namespace fs = std::filesystem;

// Takes the desktop's place for file URLs: keeps what it was asked to show.
class FolderShower : public QObject {
    Q_OBJECT
public:
    QList<QUrl> shown;
public slots:
    void show(const QUrl& url) { shown.push_back(url); }
};

namespace {

// Waits (up to 2 s) for a modal window of type Window to come up, then
// answers it with then.
template <typename Window>
void when_shown(std::function<void(Window*)> then)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, tries = 100, then]() mutable {
        auto* shown = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (shown == nullptr && --tries > 0) return;
        poll->stop();
        poll->deleteLater();
        if (shown != nullptr) then(shown);
    });
    poll->start(20);
}

QPushButton* button(QWidget& window, const QString& text)
{
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// A make window that has made (with the stand-in chain) the probe cartridge
// in made/ and plays it.
class MadeCartridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(folder_.path() / "made");
        fs::create_directory(folder_.path() / "elsewhere");
        rom_ = make_cartridge(probe_ascii::bytes, 0x8000);
        write_file(folder_.file("made/probe.rom"), rom_);
        window_ = std::make_unique<MakeWindow>(stand_in_start(chain_, folder_.file("made/probe.rom")));
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_TRUE(window_->open_video("/videos/holiday.mp4"));
        bool done = false;
        window_->on_done = [&](bool made) { done = made; };
        window_->make();
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    }

    // Clicks "Save ROM as…" and answers the file dialog as a user would:
    // picks the path and saves (path empty: Cancel), then answers a
    // question whether to replace a file with replace (No: then Cancel).
    void save_as(const QString& path, QMessageBox::StandardButton replace = QMessageBox::No)
    {
        bool answered = false;
        when_shown<QFileDialog>([&](QFileDialog* dialog) {
            answered = true;
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            // The whole path in the name field, as a user may type it.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (name == nullptr) {
                ADD_FAILURE() << "the file dialog has no name field";
                dialog->reject();
                return;
            }
            name->setText(path);
            // Asked whether to replace an earlier file, if there is one; on
            // No the file dialog asks again, and the user cancels it.
            when_shown<QMessageBox>([replace, dialog](QMessageBox* question) {
                question->button(replace)->click();
                if (replace == QMessageBox::No) QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            });
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(button(*window_, "Save ROM as…"), Qt::LeftButton);
        EXPECT_TRUE(answered);
    }

    std::vector<std::string> files_in(const char* name) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_.path() / name))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TemporaryFolder folder_;
    StandInChain chain_;
    std::vector<std::uint8_t> rom_;
    std::unique_ptr<MakeWindow> window_;
};

TEST_F(MadeCartridge, SaveRomAsWritesTheCartridgeWhereAskedAndWhole)
{
    const QString copy = QString::fromStdString(folder_.file("elsewhere/holiday.rom"));
    save_as(copy);
    EXPECT_EQ(read_file(copy.toStdString()), rom_);
    EXPECT_EQ(window_->message(), "Saved as " + copy);
    EXPECT_EQ(files_in("elsewhere"), std::vector<std::string>{"holiday.rom"});
    EXPECT_EQ(read_file(folder_.file("made/probe.rom")), rom_) << "the cartridge made stays";

    // Cancelled: nothing written, nothing said.
    save_as("");
    EXPECT_EQ(files_in("elsewhere"), std::vector<std::string>{"holiday.rom"});
    EXPECT_EQ(window_->message(), "Saved as " + copy);
}

TEST_F(MadeCartridge, SaveRomAsReplacesAnEarlierFileOnlyWhenTheUserSaysSo)
{
    const std::string earlier = folder_.file("elsewhere/old.rom");
    write_file(earlier, {1, 2, 3});
    save_as(QString::fromStdString(earlier), QMessageBox::No);
    EXPECT_EQ(read_file(earlier), (std::vector<std::uint8_t>{1, 2, 3}));
    save_as(QString::fromStdString(earlier), QMessageBox::Yes);
    EXPECT_EQ(read_file(earlier), rom_);
    EXPECT_EQ(files_in("elsewhere"), std::vector<std::string>{"old.rom"});
}

TEST_F(MadeCartridge, ASaveThatFailsLeavesTheEarlierFileWholeAndNothingHalfWritten)
{
    const std::string earlier = folder_.file("elsewhere/old.rom");
    write_file(earlier, {1, 2, 3});
    const FileFault faults[] = {FileFault::write_fails_after, FileFault::write_stops_after, FileFault::flush_fails,
                                FileFault::rename_fails, FileFault::creation_fails};
    for (const FileFault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        FaultyFileSystem faulty("old.rom", fault, 1000);
        {
            const ScopedFileSystem in_place(faulty);
            save_as(QString::fromStdString(earlier), QMessageBox::Yes);
        }
        EXPECT_GT(faulty.strikes(), 0);
        EXPECT_EQ(read_file(earlier), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(files_in("elsewhere"), std::vector<std::string>{"old.rom"});
        EXPECT_TRUE(window_->message().startsWith(QString::fromStdString("reelcart: " + earlier + ": cannot be written (")))
            << window_->message().toStdString();
    }
}

TEST_F(MadeCartridge, OpenFolderAsksTheDesktopToShowTheWorkFolder)
{
    FolderShower desktop;
    QDesktopServices::setUrlHandler("file", &desktop, "show");
    QTest::mouseClick(button(*window_, "Open folder"), Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(desktop.shown.size(), 1);
    EXPECT_EQ(desktop.shown[0], QUrl::fromLocalFile(QString::fromStdString(folder_.file("made"))));

    // A desktop without a program to show folders: said in the window.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(folder_.file("elsewhere")));
    QTest::mouseClick(button(*window_, "Open folder"), Qt::LeftButton);
    qputenv("PATH", path);
    EXPECT_EQ(window_->message(), QString::fromStdString("reelcart: " + folder_.file("made") +
                                                          ": the desktop has no program to show folders"));
}

}  // namespace

#include "make_window_desktop_test.moc"

#pragma once
// The make window: a video dropped on it or opened is described (size,
// length, sound); the viewer picks the few choices that matter (fit or
// fill, mapper, cartridge size, pictures a second) and makes the cartridge,
// a bar per stage and a cancel button showing the work; at the end the
// cartridge plays in the window, with buttons to open its folder and to
// save the ROM elsewhere. The work runs on a thread of its own, so that the
// window stays live; it is the command line's chain, handed in.
#include <QWidget>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "make_window_start.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class PlayerWindow;

class MakeWindow : public QWidget {
public:
    explicit MakeWindow(const MakeWindowStart& start, QWidget* parent = nullptr);
    ~MakeWindow() override;

    // Describes the video and shows it; false (its problem in the window)
    // when it cannot be read.
    bool open_video(const QString& path);
    // Starts making the cartridge of the video opened.
    void make();
    bool working() const { return worker_.joinable(); }
    PlayerWindow* player() const { return player_; }
    QString message() const;
    // Called once the new cartridge plays (or the work ended without one).
    std::function<void(bool made)> on_done;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class StageReporter;
    MakeWindowChoices choices() const;
    QProgressBar* stage_bar(const QString& name);
    void finished(const MakeWindowRun& run);
    void set_working(bool working);
    void choose_video();
    void save_rom_elsewhere();
    void open_work_folder();

    MakeWindowStart start_;
    QString video_;
    QString rom_path_;
    QString work_folder_;
    QLabel* video_label_ = nullptr;
    QLabel* message_ = nullptr;
    QComboBox* framing_ = nullptr;
    QComboBox* type_ = nullptr;
    QComboBox* size_ = nullptr;
    QComboBox* rate_ = nullptr;
    QPushButton* open_button_ = nullptr;
    QPushButton* make_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;
    QPushButton* folder_button_ = nullptr;
    QPushButton* save_button_ = nullptr;
    QVBoxLayout* stages_ = nullptr;
    std::vector<std::pair<QString, QProgressBar*>> bars_;
    QVBoxLayout* player_place_ = nullptr;
    PlayerWindow* player_ = nullptr;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::unique_ptr<StageReporter> reporter_;
};

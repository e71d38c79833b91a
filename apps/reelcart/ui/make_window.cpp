/*
 * Turns a video into a cartridge on a worker thread and then plays the result inside the same
 * window. open_video() accepts a file, make() takes a copy of the choices and starts the thread,
 * and finished() joins it, shows the outcome and embeds the player. The stage reporter sends
 * progress and notes to the widgets as queued calls, since Qt widgets may be touched only on the
 * window's thread. In the other direction cancel_ carries the request to stop, which the worker
 * receives as the answer to a progress tick.
 */
#include "make_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "build_form.h"
#include "player_window.h"
#include "whole_file.h"

// The chain's stages and notes, handed from the worker thread to the
// window's own; a cancel asked for in the window answers the next tick.
class MakeWindow::StageReporter final : public MakeReporter {
public:
    explicit StageReporter(MakeWindow& window) : window_(window) {}
    ProgressSink& stage(const std::string& name) override
    {
        // Each sink has its own allocation, so the reference returned stays valid when the vector
        // grows for later stages. The sinks live until the reporter is replaced or destroyed.
        sinks_.push_back(std::make_unique<StageSink>(window_, QString::fromStdString(name)));
        return *sinks_.back();
    }
    void note(const std::string& subject, const std::string& text) override
    {
        // The text is converted and copied into the queued call, because the caller's strings may
        // be gone by the time the window runs it. An empty subject leaves the text without a
        // prefix.
        const QString line = QString::fromStdString(subject.empty() ? text : subject + ": " + text);
        QMetaObject::invokeMethod(&window_, [w = &window_, line] {
            w->message_->setText(w->message_->text() + (w->message_->text().isEmpty() ? "" : "\n") + line);
        }, Qt::QueuedConnection);
    }

private:
    class StageSink final : public ProgressSink {
    public:
        StageSink(MakeWindow& window, QString name) : window_(window), name_(std::move(name)) {}
        void open_progress() override { post(0); }
        ProgressAnswer progress_tick(double percent) override
        {
            // Clamping comes before rounding, so the bar stays within 0 to 100: 41.6 shows as 42
            // and 120 as 100.
            const int whole = static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0)));
            // Posting just the changes of whole percent keeps frequent ticks from filling the
            // window's event queue.
            if (whole != shown_) post(whole);
            // The flag is read on each tick, even when the bar does not move, so a cancel is not
            // delayed until the next percent.
            return window_.cancel_ ? ProgressAnswer::cancel : ProgressAnswer::proceed;
        }
        void close_progress() override { post(100); }

    private:
        void post(int percent)
        {
            shown_ = percent;
            // The name and number are captured by value; the call runs later on the window's
            // thread, where stage_bar() may create the row.
            QMetaObject::invokeMethod(&window_, [w = &window_, name = name_, percent] {
                w->stage_bar(name)->setValue(percent);
            }, Qt::QueuedConnection);
        }
        MakeWindow& window_;
        QString name_;
        // No percentage equals -1, so a first tick of 0 is posted even if open_progress() was not
        // called.
        int shown_ = -1;
    };
    MakeWindow& window_;
    std::vector<std::unique_ptr<StageSink>> sinks_;
};

namespace {

QString seconds_text(double seconds)
{
    // Rounding comes before the split, so 59.7 seconds gives 1:00 and not 0:60. Minutes are not
    // folded into hours: 3725 seconds gives 62:05.
    const int whole = static_cast<int>(std::lround(seconds));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

MakeWindow::MakeWindow(const MakeWindowStart& start, QWidget* parent) : QWidget(parent), start_(start)
{
    setWindowTitle(QStringLiteral("Reelcart: video to cartridge"));
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    video_label_ = new QLabel(QStringLiteral("Drop a video here, or open one."), this);
    video_label_->setWordWrap(true);
    open_button_ = new QPushButton(QStringLiteral("Open video…"), this);
    top->addWidget(video_label_, 1);
    top->addWidget(open_button_);
    layout->addLayout(top);

    auto* form = new QFormLayout;
    framing_ = new QComboBox(this);
    framing_->addItem(QStringLiteral("Fit: the whole picture, bars at the edges"));
    framing_->addItem(QStringLiteral("Fill: the whole screen, edges cut"));
    framing_->setCurrentIndex(start.choices.fill ? 1 : 0);
    type_ = new QComboBox(this);
    // The positions matter more than the texts: choices() turns index 1 into 8k, 2 into 8kkon and
    // anything else into 16k. A new entry has to be added in both places.
    for (const char* name : {"16k", "8k", "8kkon"}) type_->addItem(QString::fromLatin1(name));
    type_->setItemText(0, QStringLiteral("16k (ASCII16)"));
    type_->setItemText(1, QStringLiteral("8k (ASCII8)"));
    type_->setItemText(2, QStringLiteral("8kkon (Konami SCC)"));
    type_->setCurrentIndex(start.choices.type == "8k" ? 1 : start.choices.type == "8kkon" ? 2 : 0);
    size_ = new QComboBox(this);
    size_->addItem(QStringLiteral("Automatic: the smallest that holds the clip"));
    for (const char* mbit : {"1", "2", "4", "8", "16", "32"}) size_->addItem(QStringLiteral("%1 Mbit").arg(mbit));
    // On a list that cannot be edited, setCurrentText selects a matching entry and otherwise
    // changes nothing, so an unlisted size stays on automatic.
    if (!start.choices.mbit.empty()) size_->setCurrentText(QStringLiteral("%1 Mbit").arg(start.choices.mbit.c_str()));
    rate_ = new QComboBox(this);
    rate_->addItem(QStringLiteral("Automatic (%1)").arg(60 / make_frame_ticks));
    for (const char* rate : {"5", "6", "10", "12", "15", "20", "30"}) rate_->addItem(QString::fromLatin1(rate));
    if (!start.choices.rate.empty()) rate_->setCurrentText(QString::fromStdString(start.choices.rate));
    form->addRow(QStringLiteral("Picture:"), framing_);
    form->addRow(QStringLiteral("Mapper:"), type_);
    form->addRow(QStringLiteral("Cartridge size:"), size_);
    form->addRow(QStringLiteral("Pictures a second:"), rate_);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    make_button_ = new QPushButton(QStringLiteral("Make cartridge"), this);
    cancel_button_ = new QPushButton(QStringLiteral("Cancel"), this);
    folder_button_ = new QPushButton(QStringLiteral("Open folder"), this);
    save_button_ = new QPushButton(QStringLiteral("Save ROM as…"), this);
    for (QPushButton* button : {make_button_, cancel_button_, folder_button_, save_button_}) buttons->addWidget(button);
    layout->addLayout(buttons);
    stages_ = new QVBoxLayout;
    layout->addLayout(stages_);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message_);
    player_place_ = new QVBoxLayout;
    // The stretch factor gives the player the spare height when the window grows.
    layout->addLayout(player_place_, 1);

    connect(open_button_, &QPushButton::clicked, this, [this] { choose_video(); });
    connect(make_button_, &QPushButton::clicked, this, [this] { make(); });
    // Cancel just raises the flag. The controls come back when the worker has ended and finished()
    // runs.
    connect(cancel_button_, &QPushButton::clicked, this, [this] { cancel_ = true; });
    connect(folder_button_, &QPushButton::clicked, this, [this] { open_work_folder(); });
    connect(save_button_, &QPushButton::clicked, this, [this] { save_rom_elsewhere(); });
    // Nothing can be made until open_video() has accepted a file, and the folder and save buttons
    // wait for a finished cartridge.
    make_button_->setEnabled(false);
    cancel_button_->setEnabled(false);
    folder_button_->setEnabled(false);
    save_button_->setEnabled(false);
    resize(640, 360);
}

// The worker uses this window and its reporter, so it must end before they are destroyed.
// Destroying a std::thread that is still joinable would also terminate the program.
MakeWindow::~MakeWindow()
{
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

QString MakeWindow::message() const { return message_->text(); }

// Asks start_.describe about the file before taking it. On a problem the earlier video and its
// label stay in place, so that one can still be made; the return value tells dropEvent() whether
// to start.
bool MakeWindow::open_video(const QString& path)
{
    if (working()) return false;
    VideoDescription description;
    const std::string problem = start_.describe(path.toStdString(), description);
    if (!problem.empty()) {
        message_->setText(QStringLiteral("reelcart: %1: %2").arg(path, QString::fromStdString(problem)));
        return false;
    }
    video_ = path;
    const VideoFacts& facts = description.picture;
    QString sound = QStringLiteral("no sound");
    if (description.has_sound)
        sound = QStringLiteral("sound: %1, %2 Hz, %3")
                    .arg(QString::fromStdString(description.sound_codec))
                    .arg(description.sample_rate)
                    .arg(description.channels == 1 ? QStringLiteral("mono") : QStringLiteral("%1 channels").arg(description.channels));
    video_label_->setText(QStringLiteral("%1\n%2 x %3, %4 long, %5")
                              .arg(QFileInfo(path).fileName())
                              .arg(facts.coded_width)
                              .arg(facts.coded_height)
                              .arg(seconds_text(facts.duration))
                              .arg(sound));
    message_->clear();
    make_button_->setEnabled(true);
    return true;
}

// Reads the widgets into plain strings and flags. An empty mbit or rate stands for automatic.
MakeWindowChoices MakeWindow::choices() const
{
    MakeWindowChoices choices;
    choices.video = video_.toStdString();
    choices.fill = framing_->currentIndex() == 1;
    choices.type = type_->currentIndex() == 1 ? "8k" : type_->currentIndex() == 2 ? "8kkon" : "16k";
    // The text up to the first space is the number: "16 Mbit" gives "16".
    choices.mbit = size_->currentIndex() == 0 ? "" : size_->currentText().section(' ', 0, 0).toStdString();
    choices.rate = rate_->currentIndex() == 0 ? "" : rate_->currentText().toStdString();
    return choices;
}

// Finds the bar of a stage by its name, or adds a labelled row on first use. Rows stay for later
// runs, where make() sets them back to 0, so two stages with the same name would share one bar.
QProgressBar* MakeWindow::stage_bar(const QString& name)
{
    for (const auto& [stage, bar] : bars_)
        if (stage == name) return bar;
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(name, this);
    label->setMinimumWidth(90);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 100);
    row->addWidget(label);
    row->addWidget(bar, 1);
    stages_->addLayout(row);
    bars_.emplace_back(name, bar);
    return bar;
}

// Swaps the input controls against the cancel button. The folder and save buttons are left out
// because they depend on the run's success, not on its end.
void MakeWindow::set_working(bool working)
{
    for (QWidget* control : std::initializer_list<QWidget*>{framing_, type_, size_, rate_, open_button_, make_button_})
        control->setEnabled(!working);
    cancel_button_->setEnabled(working);
}

void MakeWindow::make()
{
    if (working() || video_.isEmpty()) return;
    // The old player is removed before the work starts, so it does not go on playing during the
    // new run.
    if (player_ != nullptr) {
        player_->close();
        delete player_;
        player_ = nullptr;
    }
    for (auto& [stage, bar] : bars_) {
        (void)stage;
        bar->setValue(0);
    }
    message_->clear();
    folder_button_->setEnabled(false);
    save_button_->setEnabled(false);
    // The flag may still be set from the last run, so it is cleared before the thread starts;
    // afterwards this would wipe out an early cancel.
    cancel_ = false;
    set_working(true);
    // Replacing the reporter destroys the former run's sinks, which is possible because finished()
    // has already joined the thread that used them.
    reporter_ = std::make_unique<StageReporter>(*this);
    // The choices are read here and copied into the thread, which must not read the widgets
    // itself.
    const MakeWindowChoices chosen = choices();
    worker_ = std::thread([this, chosen] {
        MakeWindowRun run = start_.make(chosen, *reporter_);
        // The call has to be queued: run directly, finished() would execute on the worker and try
        // to join its own thread.
        QMetaObject::invokeMethod(this, [this, run] { finished(run); }, Qt::QueuedConnection);
    });
}

// Ends a run on the window's thread. Cancellation is tested first, then failure, and both return
// before the stored paths change. Each way out calls on_done, if set, with true only when the
// player is showing.
void MakeWindow::finished(const MakeWindowRun& run)
{
    // Posting this call was the worker's last step, so the join hardly waits. It also leaves
    // worker_ free to take a new thread.
    if (worker_.joinable()) worker_.join();
    set_working(false);
    if (run.cancelled) {
        message_->setText(QStringLiteral("Cancelled; nothing half-written was left behind."));
        if (on_done) on_done(false);
        return;
    }
    if (!run.failure.empty()) {
        message_->setText(run.failed_file.empty()
                              ? QStringLiteral("reelcart: %1").arg(QString::fromStdString(run.failure))
                              : QStringLiteral("reelcart: %1: %2")
                                    .arg(QString::fromStdString(run.failed_file), QString::fromStdString(run.failure)));
        if (on_done) on_done(false);
        return;
    }
    rom_path_ = QString::fromStdString(run.rom_path);
    work_folder_ = QString::fromStdString(run.work_folder);
    // Notes posted during the run have arrived by now, as Qt delivers queued calls to one object
    // in order. They are kept below the summary line.
    const QString earlier = message_->text();
    message_->setText(QStringLiteral("%1: %2").arg(rom_path_, QString::fromStdString(run.summary)) +
                      (earlier.isEmpty() ? QString() : "\n" + earlier));
    // The buttons are enabled before the player loads the ROM, so the cartridge can still be saved
    // if loading fails.
    folder_button_->setEnabled(true);
    save_button_->setEnabled(true);
    // Working on a copy leaves start_ as it was for the next run.
    PlayerStart player = start_.player;
    player.rom_path = run.rom_path;
    player.config = MachineConfig{};
    if (const std::string problem = player.load(run.rom_path, std::nullopt, player.config); !problem.empty()) {
        message_->setText(QStringLiteral("reelcart: %1: %2").arg(rom_path_, QString::fromStdString(problem)));
        if (on_done) on_done(false);
        return;
    }
    player_ = new PlayerWindow(player, this);
    // Qt::Widget makes the player a part of this window instead of a window of its own. Changing
    // window flags hides a widget, so show() has to come after.
    player_->setWindowFlags(Qt::Widget);
    player_->setMinimumSize(288, 216);
    player_place_->addWidget(player_);
    player_->show();
    player_->setFocus();
    if (height() < 700) resize(width(), 760);
    if (on_done) on_done(true);
}

void MakeWindow::choose_video()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open a video"), QString(),
                                                      QStringLiteral("Videos (*.mp4 *.mkv *.webm *.avi *.mov *.m4v);;All files (*)"));
    if (!path.isEmpty()) open_video(path);
}

void MakeWindow::open_work_folder()
{
    // The desktop's own file manager shows it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(work_folder_)))
        message_->setText(QStringLiteral("reelcart: %1: the desktop has no program to show folders").arg(work_folder_));
}

// The copy goes through a temporary file beside the target, renamed over it
// once whole: a copy that fails leaves nothing half-written and an earlier
// file of that name whole.
void MakeWindow::save_rom_elsewhere()
{
    const QString target = QFileDialog::getSaveFileName(this, QStringLiteral("Save the cartridge as"), rom_path_,
                                                        QStringLiteral("MSX cartridges (*.rom)"));
    // An empty name means the dialog was cancelled. Choosing the ROM itself is also skipped, as
    // there is nothing to copy.
    if (target.isEmpty() || QFileInfo(target) == QFileInfo(rom_path_)) return;
    BlockPool pool;
    const LoadedFile rom = load_whole_file(pool, reelcart_file_messages, rom_path_.toStdString(), 0);
    // Names the file the message will blame: the source for a read failure, switched to the target
    // for a write failure.
    QString failed = rom_path_;
    std::string failure;
    if (!rom.message.empty()) {
        failure = "cannot be read (" + rom.message + ")";
    } else if (const std::string message = save_whole_file(reelcart_file_messages, target.toStdString(), rom.block,
                                                           static_cast<std::size_t>(rom.length));
               !message.empty()) {
        failed = target;
        failure = "cannot be written (" + message + ")";
    }
    message_->setText(failure.empty() ? QStringLiteral("Saved as %1").arg(target)
                                      : QStringLiteral("reelcart: %1: %2").arg(failed, QString::fromStdString(failure)));
}

void MakeWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* dropped = event->mimeData();
    // Only the first item counts here, as in dropEvent(), so a drop of several files is judged by
    // that one.
    if (!working() && dropped->hasUrls() && !dropped->urls().isEmpty() && dropped->urls().front().isLocalFile())
        event->acceptProposedAction();
}

void MakeWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    // A dropped video is made at once with the current choices, while the open button just loads
    // it.
    if (open_video(urls.front().toLocalFile())) make();
    event->acceptProposedAction();
}

void MakeWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Closing goes through closeEvent(), so Escape also cancels a run in progress.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MakeWindow::closeEvent(QCloseEvent* event)
{
    // The work stops at its next step and leaves nothing half-written.
    cancel_ = true;
    // The window does not respond while it waits here for the worker to reach a tick and return.
    if (worker_.joinable()) worker_.join();
    event->accept();
}

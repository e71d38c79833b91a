/*
 * Runs a cartridge tick by tick and shows the picture of the tick being heard. A 5 ms timer calls
 * pump(), which runs the ticks that are due; a tick's samples go through unsent_ to the sound
 * device, and its picture into recent_ with the sample count where its sound ends. The device's
 * played time is then looked up in recent_ to choose the picture painted. Without a device the
 * wall clock, less the time paused, says which ticks are due. Pictures, sample count and device
 * have to start again together, since their positions count from the same start.
 */
#include "player_window.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "preview_cartridge.h"

namespace {

constexpr int pump_milliseconds = 5;
constexpr int sound_buffer_milliseconds = 100;
constexpr int most_ticks_a_pump = 30;  // catching up after a stall: a jump, not a spiral
// Has to cover the ticks whose sound still waits in the device, or the picture of the one being
// heard is already gone.
constexpr std::size_t recent_pictures = 16;

QImage to_qimage(const RgbImage& image)
{
    // The QImage made here only points at the caller's bytes; copy() gives it its own, so that the
    // picture may leave recent_ while it is still shown. Rows are width * 3 bytes, without
    // padding.
    return QImage(image.rgb.data(), image.width, image.height, image.width * 3, QImage::Format_RGB888).copy();
}

}  // namespace

PlayerWindow::PlayerWindow(const PlayerStart& start, QWidget* parent) : QWidget(parent), start_(start)
{
    setWindowTitle(QStringLiteral("reelcart: %1").arg(QFileInfo(QString::fromStdString(start.rom_path)).fileName()));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not clear the window before painting, so paintEvent() must cover all of it
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 576 * 8 / 7 is 658.3, hence 658.
    const int width = start.tv_pixels ? 658 : 576;  // twice the frame, 8:7 pixels on a television
    resize(width, 432);
    start_cartridge(start_.config);
    start_sound();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { pump(); });
    timer_.start(pump_milliseconds);
}

PlayerWindow::~PlayerWindow()
{
    // The sink is a child object, deleted by the base class only after this class's members are
    // gone; stopped here, its state change still finds them.
    if (sink_ != nullptr) sink_->stop();
}

// Leaves the sound alone: samples_written_ and the device still count from the old start until
// restart_sound() runs, as open_cartridge() does next.
void PlayerWindow::start_cartridge(MachineConfig config)
{
    runner_ = std::make_unique<CartridgeRunner>(std::move(config));
    recent_.clear();
    shown_tick_ = 0;
    shown_ = to_qimage(runner_->frame());
    wall_.start();
    paused_nsecs_ = 0;
}

void PlayerWindow::start_sound()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(preview_sound_rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isNull() && device.isFormatSupported(format)) {
        sink_ = new QAudioSink(device, format, this);
        // Two bytes a sample on one channel, so 100 ms takes a fifth of the sample rate in bytes.
        sink_->setBufferSize(preview_sound_rate * 2 * sound_buffer_milliseconds / 1000);
        sound_out_ = sink_->start();
        // A device that will not start is dropped altogether, because sink_ being null is what
        // switches the pace to the wall clock.
        if (sound_out_ == nullptr || sink_->error() != QAudio::NoError) {
            delete sink_;
            sink_ = nullptr;
            sound_out_ = nullptr;
        }
    }
    if (sink_ == nullptr) {
        std::fprintf(stderr, "reelcart: no sound device to play on; the cartridge plays silent\n");
        return;
    }
    // The device goes idle when it is started and when it has played all
    // it was given; only the second is a gap in the sound. (The state comes
    // from the sound server's thread, later than the error it had then.)
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        // Tested before the state is stored, so that only a direct step from active to idle
        // counts; idle after a suspension does not.
        if (state == QAudio::IdleState && sound_was_playing_) ++underruns_;
        sound_was_playing_ = state == QAudio::ActiveState;
    });
}

std::uint64_t PlayerWindow::ticks() const { return runner_->ticks(); }

// Needs a sink. The device counts its time from its last start(), the same zero as
// samples_written_; 500000 microseconds give half the sample rate.
std::uint64_t PlayerWindow::heard_samples() const
{
    const double heard = static_cast<double>(sink_->processedUSecs()) * preview_sound_rate / 1e6;
    return static_cast<std::uint64_t>(std::max(0.0, heard));
}

// The last tick whose sound the device has played to its end; older than
// the pictures kept only after a stall of the device.
std::uint64_t PlayerWindow::heard_ticks() const
{
    if (sink_ == nullptr || recent_.empty()) return runner_->ticks();
    const std::uint64_t heard = heard_samples();
    // When none of the kept ticks is heard to its end, the answer is the one before the oldest.
    // With ticks 5, 6 and 7 ending at samples 4000, 4800 and 5600, 5000 samples heard give tick 6,
    // and 3000 give tick 4.
    std::uint64_t tick = recent_.front().tick - 1;
    for (const RecentTick& entry : recent_)
        if (entry.sound_end <= heard) tick = entry.tick;
    return tick;
}

double PlayerWindow::playing_seconds() const
{
    if (sink_ != nullptr) return static_cast<double>(sink_->processedUSecs()) / 1e6;
    // During a pause the time stands still at paused_at_. Paused at 10 s and resumed at 14 s, the
    // play is 12 s old when the clock says 16.
    const qint64 now = paused_ ? paused_at_ : wall_.nsecsElapsed();
    return static_cast<double>(now - paused_nsecs_) / 1e9;
}

void PlayerWindow::run_one_tick()
{
    samples_.clear();
    runner_->run_tick(samples_);
    if (sound_out_ != nullptr) {
        const auto* bytes = reinterpret_cast<const char*>(samples_.data());
        unsent_.insert(unsent_.end(), bytes, bytes + samples_.size() * sizeof(std::int16_t));
        send_sound();
    }
    // Counts samples made, not samples sent. As unsent_ goes out in order, a tick's end in this
    // count is also its place in what the device plays.
    samples_written_ += samples_.size();
    recent_.push_back({runner_->ticks(), samples_written_, runner_->frame()});
    while (recent_.size() > recent_pictures) recent_.pop_front();
}

// Hands the device as much of the sound made as it has room for.
void PlayerWindow::send_sound()
{
    const auto room = static_cast<std::size_t>(std::max<qsizetype>(0, sink_->bytesFree()));
    // Clearing the lowest bit keeps to whole 16-bit samples: room for 801 bytes takes 800.
    const std::size_t bytes = std::min(room, unsent_.size()) & ~std::size_t{1};
    if (bytes == 0) return;
    const qint64 sent = sound_out_->write(unsent_.data(), static_cast<qint64>(bytes));
    // The device may take less than offered; the rest stays at the front for the next call.
    if (sent > 0) unsent_.erase(unsent_.begin(), unsent_.begin() + sent);
}

// Gives the machine the ticks that are due: while the sound device has
// room (filled to the brim, since it starts playing only once full), or as
// the wall clock has passed.
void PlayerWindow::pump()
{
    // While paused nothing is run or sent, and the picture stays as it is.
    if (paused_ || !runner_->booted()) return;
    if (sink_ != nullptr) send_sound();
    for (int n = 0; n < most_ticks_a_pump; ++n) {
        if (sink_ != nullptr) {
            // Sound left over means the last tick did not fit whole, so at most one tick's sound
            // waits in unsent_ and the machine does not run ahead of the device.
            if (!unsent_.empty() || sink_->bytesFree() <= 0) break;
        } else if (static_cast<double>(runner_->ticks()) >= playing_seconds() * runner_->ticks_per_second()) {
            break;
        }
        run_one_tick();
    }
    show_tick(heard_ticks());
}

void PlayerWindow::show_tick(std::uint64_t tick)
{
    if (tick == shown_tick_ || recent_.empty()) return;
    // The newest kept picture not later than tick, or the oldest kept when all are later.
    const RecentTick* picture = &recent_.front();
    for (const RecentTick& entry : recent_)
        if (entry.tick <= tick) picture = &entry;
    // The tick asked for may have no picture of its own and lead back to the one on show; then no
    // repaint is needed.
    if (picture->tick == shown_tick_) return;
    shown_tick_ = picture->tick;
    shown_ = to_qimage(picture->picture);
    update();
}

void PlayerWindow::set_paused(bool paused)
{
    // Without this, resuming twice would add the same pause to paused_nsecs_ again.
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
        paused_at_ = wall_.nsecsElapsed();
        if (sink_ != nullptr) sink_->suspend();
    } else {
        paused_nsecs_ += wall_.nsecsElapsed() - paused_at_;
        if (sink_ != nullptr) sink_->resume();
    }
}

void PlayerWindow::restart()
{
    // Comes before the clock is started anew: it adds the pause as measured on the old clock, and
    // the sum is zeroed below.
    set_paused(false);
    runner_->restart();
    recent_.clear();
    shown_tick_ = 0;
    shown_ = to_qimage(runner_->frame());
    wall_.start();
    paused_nsecs_ = 0;
    restart_sound();
    update();
}

void PlayerWindow::restart_sound()
{
    // The device's played time begins again at start(), so the count compared with it goes back to
    // 0 as well.
    samples_written_ = 0;
    unsent_.clear();
    if (sink_ == nullptr) return;
    sink_->stop();
    sound_out_ = sink_->start();
}

bool PlayerWindow::open_cartridge(const QString& path)
{
    // Works on a copy and boots it in a trial runner, so that a refused file leaves the cartridge
    // now playing untouched. Only the cartridge is cleared; the other settings carry over to the
    // new one.
    MachineConfig config = start_.config;
    config.cartridge.clear();
    const std::string file = path.toStdString();
    std::string problem = start_.load(file, start_.type, config);
    std::unique_ptr<CartridgeRunner> runner;
    if (problem.empty()) {
        runner = std::make_unique<CartridgeRunner>(config);
        if (!runner->booted()) problem = no_cartridge_header;
    }
    if (!problem.empty()) {
        refusal_ = QStringLiteral("%1: %2").arg(path, QString::fromStdString(problem));
        std::fprintf(stderr, "reelcart: %s: %s\n", file.c_str(), problem.c_str());
        update();
        return false;
    }
    refusal_.clear();
    start_.rom_path = file;
    // Stored before config is moved from below.
    start_.config = config;
    setWindowTitle(QStringLiteral("reelcart: %1").arg(QFileInfo(path).fileName()));
    start_cartridge(std::move(config));
    restart_sound();
    set_paused(false);
    update();
    return true;
}

void PlayerWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The frame as large as the window allows, its pixels square or 8:7,
    // each drawn as a sharp block.
    const double pixel_width = start_.tv_pixels ? 8.0 / 7.0 : 1.0;
    const double frame_width = shown_.width() * pixel_width;
    // The tighter side decides. A 288 by 216 frame with square pixels in an 800 by 432 window
    // could grow 2.78 times across but only 2 times down, so it is drawn 576 wide with 112 black
    // pixels on either side.
    const double scale = std::min(width() / frame_width, height() / static_cast<double>(shown_.height()));
    const QSizeF size(frame_width * scale, shown_.height() * scale);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, shown_);
    if (!refusal_.isEmpty()) {
        const QRect band(0, height() - 3 * fontMetrics().height(), width(), 3 * fontMetrics().height());
        painter.fillRect(band, QColor(0, 0, 0, 200));
        painter.setPen(Qt::white);
        painter.drawText(band.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::TextWordWrap, refusal_);
    }
}

void PlayerWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space: set_paused(!paused_); break;
    case Qt::Key_R: restart(); break;
    // Inside the make window these act on the whole window.
    case Qt::Key_F: window()->isFullScreen() ? window()->showNormal() : window()->showFullScreen(); break;
    case Qt::Key_Escape: window()->close(); break;
    // Returns without accepting: the base class ignores the key, which lets it go on to a parent
    // such as the make window.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void PlayerWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* dropped = event->mimeData();
    if (dropped->hasUrls() && !dropped->urls().isEmpty() && dropped->urls().front().isLocalFile()) event->acceptProposedAction();
}

void PlayerWindow::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first of several dropped files counts. One that is refused still ends the drop as
    // accepted, with the reason shown in the window.
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    open_cartridge(urls.front().toLocalFile());
    event->acceptProposedAction();
}

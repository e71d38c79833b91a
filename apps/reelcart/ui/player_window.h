#pragma once
// The player: a window that runs a cartridge on the test machine in real
// time with its sound. The sound device's clock paces the machine (it is
// given just as many ticks as the device has room for), so the picture
// neither drifts from the sound nor stutters; without a device the wall
// clock paces it, silent. Space pauses, R restarts, F toggles full screen,
// Esc closes; a ROM dropped on the window plays in its place.
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "cartridge_runner.h"
#include "player_start.h"

class QAudioSink;
class QIODevice;

class PlayerWindow : public QWidget {
public:
    explicit PlayerWindow(const PlayerStart& start, QWidget* parent = nullptr);
    ~PlayerWindow() override;

    // Plays another cartridge; false (and a message in the window) when
    // the file is refused.
    bool open_cartridge(const QString& path);

    bool paused() const { return paused_; }
    bool has_sound() const { return sink_ != nullptr; }
    std::uint64_t ticks() const;       // ticks run since the start or restart
    std::uint64_t heard_ticks() const; // of those, the ticks already heard (the sound device's clock)
    double playing_seconds() const;    // of the clock that paces the play
    // Times the device ran out of sound while playing.
    int underruns() const { return underruns_; }
    // The refusal shown in the window, if any.
    QString refusal() const { return refusal_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void start_cartridge(MachineConfig config);
    void start_sound();
    void pump();
    void run_one_tick();
    void show_tick(std::uint64_t tick);
    void set_paused(bool paused);
    void restart();
    void restart_sound();
    void send_sound();
    std::uint64_t heard_samples() const;

    PlayerStart start_;
    std::unique_ptr<CartridgeRunner> runner_;
    QTimer timer_;
    QAudioSink* sink_ = nullptr;
    QIODevice* sound_out_ = nullptr;
    QElapsedTimer wall_;        // the pace without a sound device
    qint64 paused_nsecs_ = 0;   // wall time spent paused, not played
    qint64 paused_at_ = 0;
    bool paused_ = false;
    int underruns_ = 0;
    bool sound_was_playing_ = false;  // the device's last state: playing, so idle now is an underrun
    std::vector<std::int16_t> samples_;
    std::vector<char> unsent_;  // sound made that the device had no room for yet
    std::uint64_t samples_written_ = 0;  // since the start or restart
    // The last ticks' pictures and where their sound ends, so that the one
    // shown is the one heard.
    struct RecentTick {
        std::uint64_t tick;
        std::uint64_t sound_end;
        RgbImage picture;
    };
    std::deque<RecentTick> recent_;
    std::uint64_t shown_tick_ = 0;
    QImage shown_;
    QString refusal_;
};

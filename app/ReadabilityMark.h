#pragma once

// The window's readability mark: «читается» when a QR Code reader
// (zbar, readback/) reads the picture the window would save, with its
// colours (transparency over white), quiet zone, dot size and corner line,
// as the symbol's very data; «не читается» when it does not; nothing while
// there is no symbol, and for a symbol the reader does not read (Micro QR
// for zbar: readback/'s NotCheckedReason says). A large picture is checked
// at a smaller dot size, as readback/ checks every picture
// (CheckedPictureSettings).
//
// The check stays off the keystroke path: a change only restarts a timer
// (Changed), and once the settings have kept still for kDelay the check runs
// on a thread of its own, from a copy of the settings, and the mark follows
// when it is done. Changes that come meanwhile are checked after it.

#include "qrcode/QuillexQRCode.h"
#include "render/drawing/PictureSettings.h"

#include <QLabel>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace korvane {

// What a check needs: the symbol's settings and the picture's.
struct TReadabilityJob {
  TSymbolSettings Symbol;
  TPictureSettings Picture;
};

class TReadabilityMark final : public QObject {
  Q_OBJECT

public:
  enum class TState : std::uint8_t { rsUnknown, rsReadable, rsUnreadable };

  // The mark is a label placed after Status in its layout; in a window
  // placed by hand the label stays hidden and the window puts its text at
  // the end of the status line (SetOnShow). Job gives the settings when a
  // check starts.
  TReadabilityMark(QLabel* Status, std::function<TReadabilityJob()> Job);
  ~TReadabilityMark() override;

  // The settings changed: a check follows once they keep still.
  void Changed();

  TState State() const { return FState; }
  // Called whenever the mark's text changes.
  void SetOnShow(std::function<void()> Handler) { FOnShow = std::move(Handler); }
  QLabel* Label() const { return FLabel; }

  void SetDelay(std::chrono::milliseconds Delay) { FTimer.setInterval(Delay); }
  // Off, changes are not followed and the mark keeps what it shows (the
  // keystroke benchmark's "before").
  void SetEnabled(bool On) { FEnabled = On; }
  static constexpr std::chrono::milliseconds kDelay{300};

  // The check itself, on the caller's thread.
  static TState Check(const TReadabilityJob& Job);

private:
  void Start();
  void Finished(std::uint64_t Generation, TState State);
  void Show();

  QLabel* FLabel = nullptr;
  std::function<TReadabilityJob()> FJob;
  std::function<void()> FOnShow;
  QTimer FTimer;
  std::thread FWorker;
  bool FRunning = false;
  bool FEnabled = true;
  std::uint64_t FGeneration = 0;  // counts the changes
  TState FState = TState::rsUnknown;
};

}  // namespace korvane

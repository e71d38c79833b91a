#pragma once
// The dialogs' fonts. The Windows face comes first where it exists; the
// Japanese CJK face follows so that kana and kanji are drawn with Japanese
// glyph shapes under every locale (a Chinese or Korean fallback would draw
// some kanji differently).
#include <QFont>
#include <QString>

// Family list: `windows_face` first, then a Japanese face.
QFont dialog_font(const QString& windows_face, int points);

// The builder and converter dialogs: "MS UI Gothic" 9 point.
QFont main_dialog_font();
// The progress window: "MS Shell Dlg" 8 point.
QFont progress_window_font();

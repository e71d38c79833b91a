// Japanese texts must be drawn with a Japanese face whatever the user's
// language: Qt is asked which font draws each character of every control's
// text, and none may be missing.
#include <QAbstractButton>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "dialog_windows.h"

namespace {

// The match is on the exact family name, so a Japanese face reported under another name fails the
// check too.
const QStringList japanese_faces = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
                                    QStringLiteral("Source Han Sans JP"),
                                    QStringLiteral("MS UI Gothic"), QStringLiteral("MS Shell Dlg")};

// Gives an empty string for a widget of another kind, such as an edit box, so the character loop
// passes over it.
QString text_of(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    return {};
}

// Laying the text out makes Qt choose fallback fonts; each run returned then carries the font
// used. The line must be created between beginLayout() and endLayout(), or there are no glyphs to
// report.
std::vector<QGlyphRun> glyph_runs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return {runs.begin(), runs.end()};
}

TEST(DialogFont, EveryCharacterHasAGlyphAndJapaneseOnesAJapaneseFace)
{
    auto all = make_dialog_windows();
    int japanese_characters = 0;
    for (auto& [name, window] : all->windows) {
        SCOPED_TRACE(name);
        for (const QWidget* control : window->findChildren<QWidget*>()) {
            const QString text = text_of(control);
            for (const QChar character : text) {
                if (character == QLatin1Char(' ')) continue;
                SCOPED_TRACE(QString(character).toStdString());
                // A single character gives one run, so runs[0] names the face that drew it.
                const auto runs = glyph_runs(QString(character), control->font());
                ASSERT_EQ(runs.size(), 1u);
                // Glyph 0 is the font's missing-character glyph.
                for (quint32 glyph : runs[0].glyphIndexes()) EXPECT_NE(glyph, 0u);
                EXPECT_TRUE(runs[0].rawFont().supportsCharacter(character));
                // Everything beyond ASCII counts as Japanese: 変 (0x5909) is checked, R (0x52) is
                // not.
                if (character.unicode() >= 0x80) {
                    ++japanese_characters;
                    EXPECT_TRUE(japanese_faces.contains(runs[0].rawFont().familyName()))
                        << runs[0].rawFont().familyName().toStdString();
                }
            }
        }
    }
    // Keeps the test from passing on windows where no caption was found.
    EXPECT_GT(japanese_characters, 50);
}

}  // namespace

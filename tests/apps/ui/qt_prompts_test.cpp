// The real message box and file-open dialog. A watchdog answers each modal
// window as a user would; should anything else stay open, it closes it, so
// a test run never waits for a person.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <algorithm>

#include "qt_prompts.h"
#include "qt_translations.h"

namespace {

// Looks at the active modal window every 20 ms and passes it to `answer`.
// After 250 looks without an answer it rejects whatever is open.
class ModalWatchdog {
public:
    explicit ModalWatchdog(std::function<void(QWidget*)> answer) : answer_(std::move(answer))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(20);
    }
    bool gave_up() const { return gave_up_; }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (++looks_ > 250) {
            gave_up_ = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
            return;
        }
        if (answer_) {
            auto answer = std::move(answer_);
            answer_ = nullptr;
            answer(modal);
        }
    }

    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    int looks_ = 0;
    bool gave_up_ = false;
};

// The faces that draw `text` in `font`, one per run.
QStringList faces_drawing(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns()) faces.push_back(run.rawFont().familyName());
    return faces;
}

TEST(QtPrompts, MessageBoxHasTheCaptionTheIconAndOneOkButton)
{
    const std::pair<MessageIcon, QMessageBox::Icon> icons[] = {
        {MessageIcon::warning, QMessageBox::Warning},
        {MessageIcon::none, QMessageBox::NoIcon},
    };
    QWidget owner;
    owner.show();
    for (const auto& [icon, expected] : icons) {
        bool answered = false;
        ModalWatchdog watchdog([&, expected = expected](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("trivox"));
            EXPECT_EQ(box->text(), QStringLiteral("ＷＡＶＥファイルを指定して下さい"));
            EXPECT_EQ(box->icon(), expected);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            EXPECT_EQ(box->parentWidget(), &owner);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            // The messages are Japanese: Japanese glyph shapes under any locale.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            for (const QString& face : faces_drawing(label->text(), label->font()))
                EXPECT_TRUE(face.endsWith(QStringLiteral(" JP")) || face.startsWith(QStringLiteral("MS ")))
                    << face.toStdString();
            answered = true;
            box->button(QMessageBox::Ok)->click();
        });
        QtPrompts().show_message(&owner, QStringLiteral("trivox"),
                                 QStringLiteral("ＷＡＶＥファイルを指定して下さい"), icon);
        EXPECT_TRUE(answered);
        EXPECT_FALSE(watchdog.gave_up());
    }
}

TEST(QtPrompts, FileDialogOffersOneFilterAddsTheDefaultExtensionAndCanBeCancelled)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"clip0000.s02", "notes.txt"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const OpenFileFilter filter{QStringLiteral("S02 File  （ *.s02 ）"), QStringLiteral("*.s02"),
                                QStringLiteral("s02")};

    // A name typed without its extension gets the default one.
    ModalWatchdog choose([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Qt folds the blanks of the description.
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("S02 File （ *.s02 ） (*.s02)")});
        // The file-type line shows the pattern once, in the description.
        const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 1);
        EXPECT_EQ(types->itemText(0), QStringLiteral("S02 File （ *.s02 ）"));
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("s02"));
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->setDirectory(folder.path());
        // Typed as a user types it: selectFile leaves the name line alone
        // while that line has the focus.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("clip0000"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = QtPrompts().open_file(nullptr, filter);
    EXPECT_FALSE(choose.gave_up());
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QDir(folder.path()).absoluteFilePath(QStringLiteral("clip0000.s02")));

    ModalWatchdog cancel([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(QtPrompts().open_file(nullptr, filter).has_value());
    EXPECT_FALSE(cancel.gave_up());
}

// Qt's own texts follow the locale: Japanese for a Japanese user, from the
// system's catalogs. The translator is taken out again for the other tests.
TEST(QtTranslations, QtsOwnTextsAreJapaneseForAJapaneseUser)
{
    // The file dialog's label in front of the file-type line.
    const QString source = QStringLiteral("Files of type:");
    ASSERT_EQ(QCoreApplication::translate("QFileDialog", "Files of type:"), source);
    ASSERT_TRUE(install_qt_translations(*qApp, QLocale(QLocale::Japanese, QLocale::Japan)));
    const QString japanese = QCoreApplication::translate("QFileDialog", "Files of type:");
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    EXPECT_NE(japanese, source);
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](QChar c) { return c.unicode() >= 0x3000; }))
        << japanese.toStdString();
}

}  // namespace

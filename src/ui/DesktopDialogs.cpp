/*
 * Supplies three modal prompts, for an image file, a colour and a name, bundled as callbacks for
 * the settings model. Each blocks in a nested event loop until the user answers. An empty optional
 * means that the user cancelled, so callers can leave the setting as it was.
 */
#include "ui/DesktopDialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QImageReader>
#include <QInputDialog>
#include <QLineEdit>
#include <QStandardPaths>

namespace davezor {

namespace {

std::optional<std::string> chooseImage(const QString& message) {
    QStringList patterns;
    // The filter follows the image formats Qt can read here, so png becomes "*.png".
    for (const QByteArray& suffix : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(suffix);
    }
    QFileDialog dialog(nullptr, message,
                       QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt takes the patterns from the parentheses, separated by spaces.
    dialog.setNameFilter(message + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                         QLatin1Char(')'));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    return files.front().toStdString();
}

std::optional<QColor> chooseColor(const QColor& initial) {
    // Colours without opacity.
    const QColor picked = QColorDialog::getColor(initial, nullptr);
    // Cancelling the dialog returns an invalid colour.
    if (!picked.isValid()) return std::nullopt;
    return picked;
}

std::optional<std::string> askName(const QString& message, const QString& informative,
                                   const QString& placeholder, const QString& initial,
                                   const QString& save, const QString& cancel) {
    QInputDialog dialog;
    dialog.setWindowTitle(message);
    dialog.setLabelText(informative);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(save);
    dialog.setCancelButtonText(cancel);
    // QInputDialog has no setter for a placeholder, so its inner line edit is looked up.
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setPlaceholderText(placeholder);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // An accepted empty field returns an empty string, which differs from cancelling.
    return dialog.textValue().toStdString();
}

}  // namespace

SettingsDialogs desktopDialogs() {
    return {chooseImage, chooseColor, askName};
}

}  // namespace davezor

/*
 * Gives QML one place to ask for colours, icon glyphs, translated text and line-breaking help. The
 * object keeps three flags, copied from Appearance when it is built and then updated by
 * Appearance's signals; the colour getters that vary work their value out from two of them on
 * every read, so a flag must change before its signal goes out. The invokable helpers are static
 * and use none of this state: they go to the symbol table, to L10n or to text measuring. Closing
 * an open drop-down is a free function that walks a window's item tree.
 */
#include "ui/UiSupport.h"

#include <QQuickItem>
#include <QTextLayout>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "config/Color.h"
#include "text/L10n.h"
#include "ui/Appearance.h"
#include "ui/ModelBase.h"
#include "ui/Symbols.h"

namespace davezor {

// Each flag is read once and then followed. The handlers compare with the stored value first, so a
// repeated report from Appearance does not make every QML binding evaluate again.
UiSupport::UiSupport(QObject* parent) : QObject(parent) {
    Appearance& appearance = Appearance::instance();
    dark_ = appearance.dark();
    connect(&appearance, &Appearance::darkChanged, this, [this](bool dark) {
        if (dark == dark_) return;
        dark_ = dark;
        // Both signals are needed: `dark` notifies through the first, the colours through the
        // second. `dark_` is already set, because bindings read the getters again while the signal
        // is being delivered.
        Q_EMIT darkChanged();
        Q_EMIT paletteChanged();
    });
    highContrast_ = appearance.highContrast();
    connect(&appearance, &Appearance::highContrastChanged, this, [this](bool high) {
        if (high == highContrast_) return;
        highContrast_ = high;
        // The highContrast property has no signal of its own; it notifies through paletteChanged
        // together with the colours it selects.
        Q_EMIT paletteChanged();
    });
    reducedMotion_ = appearance.reducedMotion();
    connect(&appearance, &Appearance::reducedMotionChanged, this, [this](bool reduced) {
        if (reduced == reducedMotion_) return;
        reducedMotion_ = reduced;
        Q_EMIT reducedMotionChanged();
    });
}

namespace {

// The open pop-up of a drop-down under `item` (a control whose "popup" is visible).
QObject* openPopupUnder(QQuickItem* item) {
    // A hidden item ends the search for its whole subtree, so a drop-down on a page not shown is
    // never reported.
    if (item == nullptr || !item->isVisible()) return nullptr;
    // An item without a "popup" property yields an invalid variant, which converts to a null
    // pointer, so any kind of item can be asked.
    if (auto* popup = item->property("popup").value<QObject*>();
        popup != nullptr && popup->property("visible").toBool()) {
        return popup;
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        // Depth first in child order: the first open pop-up found is returned and later siblings
        // are not looked at.
        if (QObject* found = openPopupUnder(child)) return found;
    }
    return nullptr;
}

}  // namespace

bool closeTopPopup(QQuickWindow& window) {
    QObject* popup = openPopupUnder(window.contentItem());
    if (popup == nullptr) return false;
    // The pop-up is known only as a QObject, so its close method is called by name through the
    // meta-object.
    QMetaObject::invokeMethod(popup, "close");
    return true;
}

QString UiSupport::iconFamily() const {
    // The length is passed explicitly because a string_view does not promise a terminating zero.
    return QString::fromUtf8(symbols::fontFamily.data(),
                             static_cast<qsizetype>(symbols::fontFamily.size()));
}

// Every text colour reads at 4.5:1 or more on the window, control and card fills; with high
// contrast at 7:1 or more (the accent and placeholders at 4.5:1), the fills opaque.
QColor UiSupport::primary() const {
    // High contrast uses opaque colours; the normal set lets some of the fill through, at alpha
    // 242 of 255 (about 95%) in dark and 217 (about 85%) in light.
    if (highContrast_) return dark_ ? QColor(255, 255, 255) : QColor(0, 0, 0);
    return dark_ ? QColor(255, 255, 255, 242) : QColor(0, 0, 0, 217);
}

QColor UiSupport::secondary() const {
    if (highContrast_) return dark_ ? QColor(0xE5, 0xE5, 0xEA) : QColor(0x2C, 0x2C, 0x30);
    return dark_ ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 199);
}

QColor UiSupport::material() const {
    // Opaque with high contrast, so what lies behind a card cannot lower the contrast of its text;
    // otherwise 235 or 240 of 255 lets a little through.
    if (highContrast_) return dark_ ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
    return dark_ ? QColor(40, 40, 44, 235) : QColor(246, 246, 248, 240);
}

QColor UiSupport::accent() const {
    if (highContrast_) return dark_ ? QColor(0x40, 0x9C, 0xFF) : QColor(0x00, 0x40, 0xDD);
    return dark_ ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
}

QColor UiSupport::accentText() const {
    // Further from the background than accent(): lighter in dark mode, darker in light mode
    // (0x0055C4 against 0x007AFF), since text needs more contrast than a filled shape.
    if (highContrast_) return dark_ ? QColor(0x8C, 0xC6, 0xFF) : QColor(0x00, 0x36, 0xB8);
    return dark_ ? QColor(0x64, 0xB0, 0xFF) : QColor(0x00, 0x55, 0xC4);
}

QColor UiSupport::warningText() const {
    if (highContrast_) return dark_ ? QColor(0xFF, 0xC2, 0x66) : QColor(0x8A, 0x3C, 0x00);
    return dark_ ? QColor(0xFF, 0xB3, 0x40) : QColor(0xA0, 0x48, 0x00);
}

QColor UiSupport::tertiary() const {
    if (highContrast_) return dark_ ? QColor(0xAE, 0xAE, 0xB2) : QColor(0x48, 0x48, 0x4A);
    return dark_ ? QColor(235, 235, 245, 76) : QColor(60, 60, 67, 76);
}

QColor UiSupport::windowBackground() const {
    if (highContrast_) return dark_ ? QColor(0x00, 0x00, 0x00) : QColor(0xFF, 0xFF, 0xFF);
    return dark_ ? QColor(0x1F, 0x20, 0x26) : QColor(0xF2, 0xF2, 0xF5);
}

QColor UiSupport::controlBackground() const {
    // In light high contrast this is the same white as windowBackground(), so there the fill alone
    // does not set a control apart from its window.
    if (highContrast_) return dark_ ? QColor(0x1C, 0x1C, 0x1E) : QColor(0xFF, 0xFF, 0xFF);
    return dark_ ? QColor(0x2C, 0x2D, 0x34) : QColor(0xFF, 0xFF, 0xFF);
}

QString UiSupport::tc(const QString& key, const QString& context) {
    const std::string c = context.toStdString();
    return QString::fromStdString(L10n::t(key.toStdString(), std::string_view(c)));
}

QString UiSupport::tf(const QString& key, const QStringList& arguments) {
    std::vector<std::string> args;
    for (const QString& a : arguments) args.push_back(a.toStdString());
    return QString::fromStdString(L10n::t(key.toStdString(), args));
}

QColor UiSupport::alpha(const QColor& color, double alpha) {
    QColor c = color.toRgb();
    // Replaces the colour's own alpha rather than multiplying it: a half-transparent colour given
    // 1.0 becomes opaque. The clamp keeps values outside 0...1 from reaching setAlphaF.
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

QString UiSupport::glyph(const QString& name) {
    const char32_t g = symbols::glyph(name.toStdString());
    // The count of 1 is required, as `g` is a single code point with no terminator after it.
    return g == 0 ? QString() : QString::fromUcs4(&g, 1);
}

QColor UiSupport::mix(const QColor& from, const QColor& to, double amount) {
    // Converting to RGB first lets colours given in another model, such as HSV, blend by the same
    // channels.
    const auto convert = [](const QColor& c) {
        const QColor rgb = c.toRgb();
        return Color{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
    };
    return toQColor(convert(from).mixed(convert(to), amount));
}

QString UiSupport::t(const QString& key) {
    return QString::fromStdString(L10n::t(key.toStdString()));
}

namespace {

enum class Script { other, digit, hiragana, katakana, kanji, opening, closing, closingBracket };

// Classifies one UTF-16 unit. Halves of a surrogate pair come out as `other`, so phrases() never
// puts anything between them. 0x3005, the kanji repetition mark, lies outside the ideograph ranges
// and is added by hand.
Script scriptOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return Script::digit;
    if (u >= 0x3041 && u <= 0x309F) return Script::hiragana;
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F)) return Script::katakana;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == 0x3005) {
        return Script::kanji;
    }
    switch (u) {
        case 0x300C: case 0x300E: case 0xFF08: case 0x3010: case 0xFF3B:  // 「『（【［
            return Script::opening;
        case 0x300D: case 0x300F: case 0xFF09: case 0x3011: case 0xFF3D:  // 」』）】］
            return Script::closingBracket;
        case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F:
        case 0xFF1A: case 0x30FB: case 0x2026:  // 、。，．！？：・…
            return Script::closing;
        default:
            return Script::other;
    }
}

bool japaneseScript(Script s) {
    return s == Script::hiragana || s == Script::katakana || s == Script::kanji ||
           s == Script::opening || s == Script::closing || s == Script::closingBracket;
}

// Whether a line may break between `a` and `b`, both Japanese (or a number before a
// counter): after punctuation, before an opening bracket, where the kana ending one phrase
// meet the kanji or katakana starting the next, and between kanji and katakana words. The
// particle after a closing bracket stays with it.
bool phraseBoundary(Script a, Script b) {
    // The order of the tests matters: closing marks are refused first, so a full stop after a
    // closing bracket stays on that bracket's line even though the bracket would otherwise allow a
    // break.
    if (b == Script::closing || b == Script::closingBracket) return false;
    if (a == Script::closing) return true;
    if (a == Script::closingBracket) return b != Script::hiragana;
    if (b == Script::opening) return a != Script::opening;
    if (a == Script::hiragana) return b == Script::kanji || b == Script::katakana;
    if (a == Script::kanji) return b == Script::katakana;
    if (a == Script::katakana) return b == Script::kanji;
    // What is left stays together: two kanji, an opening bracket and its first character, a digit
    // and its counter.
    return false;
}

}  // namespace

double UiSupport::balancedWidth(const QString& text, const QFont& font, double room) {
    // The search below starts at a width of 1, so a smaller room leaves nothing to search.
    if (text.isEmpty() || room <= 1) return room;
    // Lines at `width` breaking between words only, or 0 when a word does not fit.
    const auto lines = [&](double width) {
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        bool fits = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // WordWrap never splits a word, so one that is too long sticks out of its line;
            // comparing the natural width detects this.
            fits = fits && line.naturalTextWidth() <= width;
            ++count;
        }
        layout.endLayout();
        return fits ? count : 0;
    };
    const int most = lines(room);
    if (most <= 1) return room;  // one line, or a word wider than the room (wraps anyhow)
    double low = 1;
    double high = room;
    // Bisection works because a wider line never needs more lines. `high` always holds the text in
    // at most `most` lines, and `low` moves up to widths that failed. From a room of 400, ten
    // rounds bring the gap under 0.5, each laying out the whole text.
    while (high - low > 0.5) {
        const double middle = (low + high) / 2;
        const int n = lines(middle);
        if (n != 0 && n <= most) {
            high = middle;
        } else {
            low = middle;
        }
    }
    // Rounding up and adding one leaves slack over the measured width, without exceeding the room:
    // 181.3 becomes 183.
    return std::min(room, std::ceil(high) + 1);
}

QString UiSupport::phrases(const QString& text) {
    const L10n* l10n = L10n::shared();
    // Without a shared L10n the text counts as not Japanese and comes back unchanged.
    return phrases(text, l10n != nullptr && l10n->language() == AppLanguage::ja);
}

QString UiSupport::phrases(const QString& text, bool japanese) {
    if (!japanese || text.size() < 2) return text;
    static constexpr QChar wordJoiner(0x2060);
    QString out;
    // At most one joiner follows each character, so twice the length is enough.
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (i + 1 == text.size()) break;
        const Script a = scriptOf(text[i]);
        const Script b = scriptOf(text[i + 1]);
        const bool inside = (japaneseScript(a) || a == Script::digit) && japaneseScript(b);
        // U+2060 is invisible and forbids a break where it stands. In 目を休める joiners go after 目, 休
        // and め, leaving the one break after を. In 20分 one goes between 0 and 分. Pairs whose
        // second character is not Japanese get none and follow the ordinary line-breaking rules.
        if (inside && !phraseBoundary(a, b)) out += wordJoiner;
    }
    return out;
}

}  // namespace davezor

/*
 * Runs the sharing controls of a menu screen: the online address, the picture for phones, the
 * printed poster and the notices from the law checks. The controls read the menu, bar name and
 * languages through m_sources, and the address from m_address, which changes only when a new
 * address is shown or accepted. Both the picture and the poster start by rechecking the notices,
 * but notices don't stop either of them. Outcomes leave through the signals told and
 * addressChosen, while refusals of an address and notices appear in the row itself, which hides
 * when it has neither.
 */
#include "pages/menus/share/share_row.h"

#include "menu_model/languages.h"
#include "pages/menus/menu_edit.h"
#include "pages/menus/menu_pieces.h"
#include "pages/menus/menu_print.h"
#include "pages/menus/share/law_checks.h"
#include "pages/menus/share/share.h"
#include "utils/a11y.h"
#include "utils/colors.h"
#include "utils/live_context.h"
#include "utils/log.h"
#include "utils/widgets.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>
#include <QVBoxLayout>

#include <memory>

namespace share {

namespace {

const QString kRefused = QStringLiteral("Dirección no válida: escriba la dirección completa, que empieza por "
                                        "https:// o http:// y sigue con el nombre del sitio");

QString picturesFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // mkpath also succeeds when the folder already exists, so the home folder is used only if no
    // pictures location is known or it can't be created.
    if (!folder.isEmpty() && QDir().mkpath(folder))
        return folder;
    return QDir::homePath();
}

} // namespace

ShareRow::ShareRow(QWidget *screen, Sources sources) : m_screen(screen), m_sources(std::move(sources))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(2);

    m_notices = new QWidget;
    m_notices->setObjectName(QStringLiteral("avisosNormativa"));
    m_noticeList = new QVBoxLayout(m_notices);
    m_noticeList->setContentsMargins(0, 0, 0, 4);
    a11y::titled(m_notices, QStringLiteral("Avisos de la normativa"));
    m_notices->hide();
    column->addWidget(m_notices);

    // the field and the buttons go where the screen puts them
    m_addressField = new menus::MenuEdit(QStringLiteral("CARTA EN INTERNET: https://…"));
    m_addressField->setAccessibleName(QStringLiteral("Dirección de la carta en internet"));
    m_addressField->setAccessibleDescription(
        QStringLiteral("Se guarda en este ordenador y lleva el código QR del cartel y las tarjetas"));
    // editingFinished comes on Enter and again when the focus leaves, so leaveAddress must bear
    // being called twice for the same text.
    connect(m_addressField, &QLineEdit::editingFinished, this, &ShareRow::leaveAddress);
    m_image = menus::smallButton(QStringLiteral("IMAGEN MÓVIL"), [this] { makeImage(); });
    m_image->setAccessibleDescription(
        QStringLiteral("Imagen del menú para el móvil: la guarda en Imágenes y la copia para pegarla"));
    // the preview's print dialog also saves the document as a PDF
    m_poster = menus::smallButton(QStringLiteral("CARTEL Y TARJETAS"), [this] { printPoster(); });
    m_poster->setAccessibleDescription(QStringLiteral("Cartel para la puerta y tarjetas con el código QR, "
                                                      "para imprimir o guardar"));
    m_addressError = menus::styledLabel(12, MyColors::red, true);
    m_addressError->setObjectName(QStringLiteral("direccionError"));
    m_addressError->setWordWrap(true);
    m_addressError->hide();
    column->addWidget(m_addressError);
    setVisible(false);
}

void ShareRow::showOwnLines()
{
    // isHidden tells whether a child was itself hidden. isVisible would be false for both children
    // while this row is hidden, and the row could then never come back.
    setVisible(!m_notices->isHidden() || !m_addressError->isHidden());
}

// Sets the address without emitting addressChosen, so showing a stored address isn't reported as a
// new choice.
void ShareRow::showAddress(const QString &address)
{
    m_address = address;
    m_addressField->showText(address);
}

void ShareRow::leaveAddress()
{
    const QString typed = m_addressField->text().trimmed();
    const QString accepted = acceptedAddress(typed);
    // An empty result from acceptedAddress means refusal only when something was typed. An empty
    // or blank field passes on and removes the address.
    if (!typed.isEmpty() && accepted.isEmpty()) {
        m_addressError->setText(kRefused);
        m_addressError->show();
        showOwnLines();
        a11y::announce(m_addressError);
        // m_address keeps the last accepted value here, so the picture and the poster go on using
        // that one while the refused text is in the field.
        return;
    }
    m_addressError->hide();
    showOwnLines();
    // Leaving the field unchanged ends here, after any old error is cleared, so nothing is saved
    // or announced twice.
    if (accepted == m_address)
        return;
    m_address = accepted;
    emit addressChosen(accepted);
    emit told(accepted.isEmpty() ? QStringLiteral("Dirección de la carta quitada")
                                 : QStringLiteral("Dirección de la carta guardada en este ordenador"));
}

void ShareRow::review()
{
    showNotices(true);
}

// Rebuilds the whole list from a new check. With speak, the remaining notices are also read out as
// one message.
void ShareRow::showNotices(bool speak)
{
    // what the owner may be fixing is rechecked as a whole: a notice mended goes
    while (QLayoutItem *item = m_noticeList->takeAt(0)) {
        if (QWidget *w = item->widget())
            menus::retire(w);
        // takeAt hands over the layout item, and deleting it doesn't delete its widget, hence the
        // separate retire above.
        delete item;
    }
    const std::vector<law::Notice> notices =
        law::noticesFor(m_sources.menu(), m_sources.provincia, m_sources.languages());
    QStringList spoken;
    // Tab goes from the address field through the notices, which stand under it, to the print row
    QWidget *previous = m_addressField;
    // Chains each control after the one before it. With two notices, the first offering a
    // language, the order is address field, Añadir, Entendido, Entendido.
    const auto nextStop = [&previous](QWidget *control) {
        QWidget::setTabOrder(previous, control);
        previous = control;
    };
    for (const law::Notice &notice : notices) {
        // Dismissal goes by rule, not by text, so a later check also skips a notice of that rule
        // with other wording or another language.
        if (m_dismissed.contains(notice.rule))
            continue;
        auto *line = new QWidget;
        auto *row = menus::bareRow();
        line->setLayout(row);
        auto *text = a11y::plainText(menus::styledLabel(12, MyColors::brown, true));
        text->setText(notice.text);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        // Only a notice that names a language gets a button to add it.
        if (!notice.language.isEmpty()) {
            const QString name = languages::nameOf(notice.language);
            const auto add = [this, code = notice.language, name] {
                if (!m_sources.addLanguage(code)) {
                    a11y::say(this, QStringLiteral("La página ya lleva dos idiomas: quite uno para añadir ") +
                                        name);
                    return;
                }
                a11y::say(this, name + QStringLiteral(" añadido a la página"));
                // Rechecking comes last because it replaces the line that holds the pressed
                // button.
                reviewKeepingFocus();
            };
            row->addWidget(menus::smallButton(QStringLiteral("Añadir ") + name, add));
        }
        auto *dismiss = menus::smallButton(QStringLiteral("Entendido"), [this, rule = notice.rule] {
            m_dismissed.insert(rule);
            reviewKeepingFocus();
        });
        // Several notices would otherwise have buttons with the same spoken name.
        dismiss->setAccessibleName(QStringLiteral("Entendido: ") + notice.text);
        row->addWidget(dismiss);
        m_noticeList->addWidget(line);
        // at once, not on the next turn: the focus may be given to it now
        line->show();
        for (PieceButton *control : line->findChildren<PieceButton *>())
            nextStop(control);
        // each a sentence of its own when they are heard one after the other
        spoken << (notice.text.endsWith(QLatin1Char('.')) || notice.text.endsWith(QLatin1Char('?'))
                       ? notice.text
                       : notice.text + QLatin1Char('.'));
    }
    // spoken gets one entry for each line built, so it is empty exactly when nothing is left to
    // show. Notices "Falta A" and "¿Falta B?" are heard as "Aviso: Falta A. ¿Falta B?".
    m_notices->setVisible(!spoken.isEmpty());
    showOwnLines();
    if (speak && !spoken.isEmpty())
        a11y::say(this, QStringLiteral("Aviso: ") + spoken.join(QLatin1Char(' ')));
}

// Used after a notice's own button was pressed, when the rebuild would leave the keyboard focus
// without a place.
void ShareRow::reviewKeepingFocus()
{
    // what is left is heard as the focus reaches it
    showNotices(false);
    // the notice pressed is gone: the next one, or the row's first button, takes the focus
    if (m_notices->isHidden() || !a11y::focusFirstControl(m_notices))
        m_image->setFocus(Qt::OtherFocusReason);
}

void ShareRow::makeImage()
{
    review();
    const QDate today = QDate::currentDate();
    const model::Menu &menu = m_sources.menu();
    const QString bar = m_sources.bar();
    // drawing and writing a long menu's pages takes a while: not on the screen's thread
    auto promise = std::make_shared<QPromise<std::shared_ptr<Pictures>>>();
    QFuture<std::shared_ptr<Pictures>> made = promise->future();
    promise->start();
    // The captures are evaluated on the calling thread and hold copies of the menu and bar, so the
    // worker never reads m_sources or m_address while the owner edits. QPromise can't be copied
    // but the pool's callable must be, hence the shared pointer. The promise is started before any
    // result is added.
    QThreadPool::globalInstance()->start([promise,
                                          sheet = sheetOf(menu, bar, m_sources.languages(), m_address, today),
                                          menu, bar, today, folder = picturesFolder()] {
        promise->addResult(std::make_shared<Pictures>(writePictures(sheet, menu, bar, today, folder)));
        promise->finish();
    });
    live::then(std::move(made), this, [this](const std::shared_ptr<Pictures> &pictures) {
        if (!pictures->error.isEmpty()) {
            applog::console(QStringLiteral("menu picture: ") + pictures->error);
            emit told(QStringLiteral("No se pudo hacer la imagen"));
            return;
        }
        // The clipboard belongs to the GUI thread, so the copy is made in this continuation and
        // not in the worker.
        QGuiApplication::clipboard()->setImage(pictures->first);
        const QString done =
            QStringLiteral("Imagen copiada y guardada en Imágenes como ") + pictures->firstName;
        // the transient message is heard too
        emit told(done);
    });
}

// Tests the accepted address, not the text in the field. Without one it says what is needed and
// moves the focus to the field.
bool ShareRow::hasAddress()
{
    if (!m_address.isEmpty())
        return true;
    const QString ask = QStringLiteral("Escriba antes la dirección de la carta en internet: el cartel y las "
                                       "tarjetas llevan su código QR");
    emit told(ask);
    m_addressField->setFocus(Qt::OtherFocusReason);
    return false;
}

void ShareRow::printPoster()
{
    review();
    // The poster carries a QR code of the address, so it can't go on without one, whereas
    // makeImage has no such condition.
    if (!hasAddress())
        return;
    const QString error = openPosterPreview(
        m_screen,
        sheetOf(m_sources.menu(), m_sources.bar(), m_sources.languages(), m_address, QDate::currentDate()),
        [this](const QString &where) { emit told(where); });
    // An empty string means the preview reported no error. The detail goes to the log and the
    // owner hears a plain message.
    if (!error.isEmpty()) {
        applog::console(error);
        emit told(QStringLiteral("No se pudo abrir la impresión"));
    }
}

} // namespace share

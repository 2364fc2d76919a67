#pragma once

#include "menu_model/menu.h"

#include <QWidget>

#include <functional>

class PieceButton;

namespace menus {

// "IMPRIMIR" and "GUARDAR PDF": the menu as it stands at the press, printed through the print preview
// or written as a PDF where the owner chooses.
class PrintRow : public QWidget
{
    Q_OBJECT
public:
    // `menu`, `bar` and `languages` are asked at each press: the record, the bar's name and the
    // languages its page adds, as they are then. The preview and the file dialog open over `screen` and
    // close with it.
    PrintRow(QWidget *screen, std::function<const model::Menu &()> menu, std::function<QString()> bar,
             std::function<QStringList()> languages);

    // Asked at each press: what to check before the menu leaves, and the address the page's QR leads
    // to (empty: no QR).
    void setShare(std::function<void()> beforeLeaving, std::function<QString()> address)
    {
        m_beforeLeaving = std::move(beforeLeaving);
        m_address = std::move(address);
    }

    PieceButton *imprimirButton() const { return m_imprimir; }
    PieceButton *guardarPdfButton() const { return m_guardarPdf; }

    // The print preview, from which the menu is printed.
    void printMenu();
    // Asks where to save the PDF, first proposing the Documents folder.
    void askPdfPath();
    // Writes the PDF at `path` off the screen's thread; says so once it is written.
    void savePdf(const QString &path);

signals:
    // A sentence for the screen's transient message.
    void told(const QString &message);

private:
    QWidget *m_screen;
    std::function<const model::Menu &()> m_menu;
    std::function<QString()> m_bar;
    std::function<QStringList()> m_languages;
    std::function<void()> m_beforeLeaving = [] {};
    std::function<QString()> m_address = [] { return QString(); };
    PieceButton *m_imprimir = nullptr;
    PieceButton *m_guardarPdf = nullptr;
};

} // namespace menus

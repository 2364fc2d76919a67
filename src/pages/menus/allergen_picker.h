#pragma once

#include <QAbstractButton>
#include <QListWidget>
#include <QPointer>

namespace menus {

// The checkable list of the 14 allergens that a dish's allergen button opens beside itself. Space
// checks and unchecks; Escape and Return close it and give the focus back to the button.
class AllergenPicker : public QListWidget
{
    Q_OBJECT
public:
    explicit AllergenPicker(QWidget *parent = nullptr);

    // Opens below `button`, named `name`, with `marks` checked.
    void openFor(QAbstractButton *button, const QString &name, const QStringList &marks);
    QStringList marks() const;

signals:
    // Every check or uncheck, with all the marks now checked.
    void marksChanged(const QStringList &marks);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    // the dish's line may go while the list is open or as the screen closes
    QPointer<QAbstractButton> m_button;
    bool m_filling = false;
};

} // namespace menus

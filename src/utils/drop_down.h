#pragma once

#include <QComboBox>

// A drop-down list of a form: its hint shows while nothing is chosen and is never offered as a
// choice; the wheel over it changes it only once it has the focus, so scrolling a form past it
// picks nothing. A screen reader hears it by its field (`field`) and the item it shows.
class DropDown : public QComboBox
{
    Q_OBJECT
public:
    // `field` names the list ("Provincia"), `listName` its pop-up list.
    DropDown(const QString &field, const QString &listName, const QString &hint, QWidget *parent = nullptr);

    // Replaces the choices; afterwards nothing is chosen.
    void setChoices(const QStringList &choices);
    // Shows `choice`, or the hint when it is not one of the choices.
    void showChoice(const QString &choice);
    // What the list shows: the chosen item, or the hint.
    QString shownText() const;

protected:
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
};

#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class QVBoxLayout;

// The frame every screen sits in: an app bar slot, the body, the side drawer over them and the
// transient message at the bottom.
class ScreenFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAppBarHeight = 50;
    static constexpr int kDrawerWidth = 360;
    static constexpr int kSnackBarMs = 4000;

    explicit ScreenFrame(QWidget *parent = nullptr);

    void setAppBar(QWidget *bar);
    void setBody(QWidget *body);
    // The drawer is made by `make` when first wanted (opened, or asked for), not with the screen.
    void setDrawer(std::function<QWidget *()> make);

    void openDrawer();
    void closeDrawer();
    bool isDrawerOpen() const;
    QWidget *drawer();
    QWidget *body() const { return m_body; }
    // The app bar's title, or "" when there is none.
    QString title() const;

    // Shows `text` at the bottom of the screen for four seconds.
    void showSnackBar(const QString &text);
    // The transient message while it shows, otherwise "".
    QString snackBarText() const;

    // The frame that holds `w`, or nullptr.
    static ScreenFrame *of(const QWidget *w);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void makeSnackBar();
    void layoutOverlays();

    QVBoxLayout *m_column;
    QWidget *m_appBar = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_scrim = nullptr;
    std::function<QWidget *()> m_makeDrawer;
    QPointer<QWidget> m_drawer;
    QPointer<QWidget> m_focusBeforeDrawer;
    QWidget *m_snackBox = nullptr;
    QLabel *m_snack = nullptr;
    QTimer *m_snackTimer = nullptr;
};

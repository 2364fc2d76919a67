#include "pages/inicio/inicio.h"

#include "utils/a11y.h"
#include "utils/icons.h"
#include "utils/log.h"
#include "utils/screen_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QColor kCircleRed = QColor::fromRgba(0xFFE10A07);
const QColor kTitleWhite = QColor::fromRgba(0xFFF7F6F8);
const QColor kMenuIconWhite = QColor::fromRgba(0xF7FCFCF9);
const QColor kResultColor = QColor::fromRgba(0xFF321677);
constexpr int kBoardTop = 240;
const QString kPad = QStringLiteral("          "); // ten blanks either side of the result

// The rounded red shape behind the title; its top-left corner lies off screen.
class CircleHome : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kCircleRed);
        p.drawRoundedRect(QRectF(-80, -80, 290, 240), 100, 100);
    }
};

// Prefers the home screen whole, as the window is sized for it. QScrollArea's own hint is bounded by
// lines of its font, a font the first frame has no other use for.
class WholeBodyScroll : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        const int f = 2 * frameWidth();
        return (widget() ? widget()->sizeHint() : QSize()) + QSize(f, f);
    }
};

// The eight lines, in the order they are judged.
constexpr int kLines[8][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 4, 7},
                              {2, 5, 8}, {3, 6, 9}, {1, 5, 9}, {3, 5, 7}};

} // namespace

ScreenState *Inicio::createState(const QVariantMap &) { return new InicioState; }

InicioState::InicioState()
    : m_player1(Json{{"marca", "X"}, {"valor", 0}}), m_player2(Json{{"marca", "O"}, {"valor", 10}})
{
    for (int i = 0; i < 9; ++i)
        m_cells[size_t(i)] = Json{{"marca", ""}, {"valor", i + 1}};

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("inicioBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, kBoardTop, 0, 16);
    column->setSpacing(0);
    column->addWidget(board());
    m_result = new QLabel;
    m_result->setObjectName(QStringLiteral("winnerText"));
    m_result->setAlignment(Qt::AlignCenter);
    QFont f = m_result->font();
    f.setPixelSize(35);
    m_result->setFont(f);
    QPalette pal = m_result->palette();
    pal.setColor(QPalette::WindowText, kResultColor);
    m_result->setPalette(pal);
    column->addWidget(m_result);
    column->addStretch(1);

    // decorations sit over the body at fixed places
    circlehome()->setParent(body);
    QWidget *title = texthome();
    title->setParent(body);
    // no app bar: the screen is heard by the title it shows
    setAccessibleName(static_cast<QLabel *>(title)->text());
    icono()->setParent(body);

    // before the scroll area measures the body: the result line is hidden until there is a winner
    refresh();
    auto *scroll = new WholeBodyScroll;
    scroll->setObjectName(QStringLiteral("inicioScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    frame()->setBody(scroll);
}

QWidget *InicioState::circlehome()
{
    auto *shape = new CircleHome;
    shape->setObjectName(QStringLiteral("circlehome"));
    shape->setGeometry(0, 0, 290 - 80, 240 - 80);
    shape->setAttribute(Qt::WA_TransparentForMouseEvents);
    return shape;
}

QWidget *InicioState::texthome()
{
    auto *title = new QLabel(QStringLiteral("3 en raya"));
    title->setObjectName(QStringLiteral("texthome"));
    QFont f = title->font();
    f.setPixelSize(25);
    title->setFont(f);
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, kTitleWhite);
    title->setPalette(pal);
    title->adjustSize();
    title->move(10, 30);
    return title;
}

QWidget *InicioState::icono()
{
    auto *button = new IconButton(Icons::menu, kMenuIconWhite, 52, QStringLiteral("Abrir menú de navegación"));
    button->setObjectName(QStringLiteral("icono"));
    connect(button, &QToolButton::clicked, this, [this] { frame()->openDrawer(); });
    button->resize(button->sizeHint());
    button->move(10, 80);
    return button;
}

QWidget *InicioState::board()
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("board"));
    auto *rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int r = 0; r < 3; ++r) {
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addStretch(1);
        for (int c = 0; c < 3; ++c) {
            const int number = r * 3 + c + 1;
            const QString name = QStringLiteral("btn%1").arg(number);
            PieceButton *b = pieces.btnRaya(makeOptions({
                {QStringLiteral("textButton"), QString()},
                {QStringLiteral("onPressed"), callback([this, name, number] {
                     if (!m_winnerText.isEmpty())
                         return;
                     const bool free = textMember(cellNamed(name), "marca").isEmpty();
                     buttonpressed(m_turno, name);
                     // Qt 6.4 does not pass the focused cell's new name on: the move is said
                     if (free)
                         a11y::say(this, m_buttons[size_t(number - 1)]->accessibleName());
                     if (!m_winnerText.isEmpty())
                         a11y::announce(m_result);
                 })},
            }));
            b->setObjectName(name);
            m_buttons[size_t(number - 1)] = b;
            row->addWidget(b);
        }
        row->addStretch(1);
        rows->addLayout(row);
    }
    return grid;
}

const Json &InicioState::player(const QString &name) const
{
    return name == QLatin1String("player2") ? m_player2 : m_player1;
}

Json &InicioState::cellNamed(const QString &btnName)
{
    const int number = btnName.mid(3).toInt();
    Q_ASSERT(number >= 1 && number <= 9);
    return m_cells.at(size_t(number - 1));
}

void InicioState::buttonpressed(const QString &turno, const QString &btnName)
{
    setState([&] {
        const Json &p = player(turno);
        Json &cell = cellNamed(btnName);
        if (cell["marca"] == "") {
            cell["valor"] = p["valor"];
            for (const auto &line : kLines) {
                int sum = 0;
                for (int n : line)
                    sum += m_cells[size_t(n - 1)]["valor"].get<int>();
                if (sum == 0)
                    m_winnerText = QStringLiteral("PLAYER1 is the winner !!");
                else if (sum == 30)
                    m_winnerText = QStringLiteral("PLAYER2 is the winner !!");
            }
            cell["marca"] = p["marca"];
            m_turno = m_turno == QLatin1String("player1") ? QStringLiteral("player2") : QStringLiteral("player1");
        }
        applog::console(QStringLiteral("turno es igual a ") + m_turno);
        applog::console(QStringLiteral(" valor=  ") + QString::number(cell["valor"].get<int>()) +
                        QLatin1Char(' '));
    });
}

void InicioState::refresh()
{
    for (int i = 0; i < 9; ++i) {
        const QString mark = textMember(m_cells[size_t(i)], "marca");
        PieceButton *b = m_buttons[size_t(i)];
        b->setText(mark);
        b->setAccessibleName(QStringLiteral("Casilla %1").arg(i + 1) +
                             (mark.isEmpty() ? QString() : QStringLiteral(" ") + mark));
    }
    m_result->setText(kPad + m_winnerText + QLatin1Char('\n') + kPad);
    // blanks alone show nothing; hidden, they cost the first frame no font of their own
    m_result->setHidden(m_winnerText.isEmpty());
}

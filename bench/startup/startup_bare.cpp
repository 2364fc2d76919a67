// The reference: a bare Qt Widgets window with one label, ending at its first frame. With
// `--window-size` the label fills a window as large as the client's (560x700): filling and handing
// over that many pixels is most of a first frame, so this is the reference that isolates the client's
// own start-up work; without it the label keeps its natural size.
#include "first_paint.h"

#include <QLabel>

#include <cstring>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("3 en raya"));
    FirstPaint watch(&label);
    if (argc > 1 && std::strcmp(argv[1], "--window-size") == 0)
        label.resize(560, 700);
    label.show();
    return app.exec();
}

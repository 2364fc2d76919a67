#include "my_app.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MyApp root;
    return runApp(app, root);
}

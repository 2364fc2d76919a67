#pragma once
class QApplication;
class MyApp {};
int runApp(QApplication &app, MyApp &root);

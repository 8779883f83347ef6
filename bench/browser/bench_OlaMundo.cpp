// The yardstick of the start-up benchmark: the smallest Qt window program. It prints the
// monotonic clock, in nanoseconds, once its window is on screen and painted, and ends.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>

namespace {

class AoExpor : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *janela = qobject_cast<QWindow *>(watched);
        if (janela && event->type() == QEvent::Expose && janela->isExposed() && !m_visto) {
            m_visto = true;
            QTimer::singleShot(0, [] {
                std::printf("mapped %lld\n",
                            static_cast<long long>(
                                std::chrono::steady_clock::now().time_since_epoch().count()));
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_visto = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AoExpor filtro;
    app.installEventFilter(&filtro);
    QLabel ola(QStringLiteral("Olá, mundo"));
    ola.show();
    return QApplication::exec();
}

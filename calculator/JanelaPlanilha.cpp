#include "calculator/JanelaPlanilha.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace JanelaPlanilha {

void OcupaAreaDeTrabalho(QWidget *janela)
{
    janela->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const QScreen *tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (tela)
        janela->setGeometry(tela->availableGeometry());
    janela->setWindowState(janela->windowState() | Qt::WindowMaximized);
}

void Destaca(QWidget *campo, bool difere)
{
    campo->setStyleSheet(difere ? QStringLiteral("background-color: rgb(255, 55, 55);")
                                : QString());
}

} // namespace JanelaPlanilha

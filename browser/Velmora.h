#pragma once

#include <QDate>
#include <QString>
#include <functional>

class SingleInstance;
class TVelmFormTEC01;
class Tdm1;

// Velmora's program block, from the start of the process to the message loop.
int ExecutaVelmora(int &argc, char **argv);

// The steps before the single-instance check. Each only rewrites what an earlier start
// wrote, so a second start that ends at the check changes nothing.
void GravaLoginInstalacao();
void VerificaAno(const QDate &hoje);
void RegistraVersao();
void RegistraPellaro();
// Replaces installed programs for which an update waits in the exchange folder; gives the
// instance up before Velmora restarts as its own new version.
void SubstituiProgramasPendentes(SingleInstance &instancia);
void RegistraVersaoDravik();

// From the data modules to the message loop: the splash while the tariff data module connects
// (`controleServidor` runs before each connection; the settings' server control when empty),
// then the main window, on screen at once, its grid filled right after. The exit code: 0 also
// when the user gives up connecting.
int AbreVelmora(SingleInstance *instancia, std::function<void(bool)> controleServidor = {});

// Fills the main window's grid with the tariff as soon as the window is on screen (taking the
// rows of Tdm1::IniciaLeituraTEC when it was started, or reading them), under the wait cursor,
// then refreshes its panels; sooner when the user acts first. When the tables cannot be read
// the user is told why and the message loop ends with code 1.
void PreencheAoMostrar(TVelmFormTEC01 &form, Tdm1 &dm);

// The name of the lock and socket that keep Velmora to one instance per user.
inline QString NomeInstanciaVelmora()
{
    return QStringLiteral("Velmora");
}

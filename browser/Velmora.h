#pragma once

#include <QDate>
#include <QString>

class SingleInstance;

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

// The name of the lock and socket that keep Velmora to one instance per user.
inline QString NomeInstanciaVelmora()
{
    return QStringLiteral("Velmora");
}

#pragma once

// A calculation case as data: a JSON object naming the calculation ("adicaoUnica", "planilha",
// "adicao", "calculaItem") with its inputs, and the result flattened into named figures
// ("quadro.ii.br", "itens.0.icms.usd", ...). The case table and the command-line harness share it.

#include "calculator/calculo/Calculo.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace casos {

struct Figuras
{
    QHash<QString, double> numeros;
    QHash<QString, QString> textos;

    void valor(const QString &nome, const calculo::Valor &v)
    {
        numeros.insert(nome + QStringLiteral(".br"), v.br);
        numeros.insert(nome + QStringLiteral(".usd"), v.usd);
        numeros.insert(nome + QStringLiteral(".me"), v.me);
        numeros.insert(nome + QStringLiteral(".perc"), v.perc);
    }
    void quadro(const QString &prefixo, const calculo::Quadro &q)
    {
        for (const calculo::Quadro::Linha &linha : calculo::Quadro::linhas)
            valor(prefixo + QLatin1String(linha.nome), q.*linha.valor);
    }
    void lista(const QString &prefixo, const std::vector<calculo::Valor> &lista)
    {
        for (size_t i = 0; i < lista.size(); ++i)
            valor(prefixo + QString::number(i), lista[i]);
    }
    void aliquotas(const QString &prefixo, const calculo::AliquotasUsadas &a)
    {
        numeros.insert(prefixo + QStringLiteral("ii"), a.ii);
        numeros.insert(prefixo + QStringLiteral("ipi"), a.ipi);
        numeros.insert(prefixo + QStringLiteral("pis"), a.pis);
        numeros.insert(prefixo + QStringLiteral("cofins"), a.cofins);
        numeros.insert(prefixo + QStringLiteral("icms"), a.icms);
    }
    void status(const calculo::Status &s)
    {
        static const char *const nomes[] = {"Calculado", "NaoExecutado", "AliquotaADigitar"};
        textos.insert(QStringLiteral("situacao"),
                      QLatin1String(nomes[static_cast<int>(s.situacao)]));
        textos.insert(QStringLiteral("mensagem"), s.mensagem);
    }
    void booleano(const QString &nome, bool b)
    {
        textos.insert(nome, b ? QStringLiteral("true") : QStringLiteral("false"));
    }
};

// Runs the case's calculation; `confere` sees a multi-addition result before it is flattened.
// Throws std::invalid_argument on a case it cannot read.
Figuras calcula(const QJsonObject &caso,
                const std::function<void(const calculo::ResultadoPlanilha &)> &confere = {});

} // namespace casos

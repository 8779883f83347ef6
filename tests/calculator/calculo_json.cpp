// Command-line harness of the tax calculations: reads calculation cases, one JSON object per line
// on standard input (the format of cases/, without the expected figures), and writes for each one
// line with every figure of its result: {"numeros": {...}, "textos": {...}}, or {"erro": "..."}
// for a case it cannot read. Lets outside tools feed the calculation many worksheets at once.

#include "tests/calculator/CasoCalculo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cmath>
#include <stdexcept>

namespace {

QByteArray resposta(const QByteArray &linha)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(linha, &erro);
    QJsonObject saida;
    if (erro.error != QJsonParseError::NoError || !documento.isObject()) {
        saida.insert(QStringLiteral("erro"), erro.errorString());
        return QJsonDocument(saida).toJson(QJsonDocument::Compact);
    }
    try {
        const casos::Figuras f = casos::calcula(documento.object());
        QJsonObject numeros;
        for (auto it = f.numeros.cbegin(); it != f.numeros.cend(); ++it)
            // Not-a-number and infinities have no JSON form: pass them as text so they show.
            numeros.insert(it.key(), std::isfinite(it.value())
                                         ? QJsonValue(it.value())
                                         : QJsonValue(QString::number(it.value())));
        QJsonObject textos;
        for (auto it = f.textos.cbegin(); it != f.textos.cend(); ++it)
            textos.insert(it.key(), it.value());
        saida.insert(QStringLiteral("numeros"), numeros);
        saida.insert(QStringLiteral("textos"), textos);
    } catch (const std::exception &e) {
        saida.insert(QStringLiteral("erro"), QString::fromUtf8(e.what()));
    }
    return QJsonDocument(saida).toJson(QJsonDocument::Compact);
}

} // namespace

int main()
{
    QTextStream entrada(stdin);
    QTextStream saida(stdout);
    QString linha;
    while (entrada.readLineInto(&linha)) {
        if (linha.trimmed().isEmpty())
            continue;
        saida << QString::fromUtf8(resposta(linha.toUtf8())) << '\n';
    }
    saida.flush();
    return 0;
}

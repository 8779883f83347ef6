#pragma once

// How the Velmora benchmarks start: the sample tariff (the file given, or the built-in one)
// loaded into the test server, every note shown, and the data module opened on it.

#include "bench/support/BenchSupport.h"
#include "browser/DataForm.h"
#include "common/VelmTools.h"
#include "platform/Error.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace bench {

// `boxes`, when given, holds what the message boxes said (see answerBoxes): it is the error
// thrown when the data module does not open.
inline std::unique_ptr<Tdm1> abreVelmora(TestServer &server, const QString &amostra,
                                         const QTemporaryDir &scratch,
                                         const QStringList *boxes = nullptr)
{
    loadSample(server, amostra, scratch);
    GravaIni(QStringLiteral("CORVANE"), QStringLiteral("Exibe"), QStringLiteral("2"));
    auto dm = std::make_unique<Tdm1>(nullptr, [](bool) {});
    if (!dm->DataModuleCreate({QStringLiteral("Velmora")}))
        throw TecError(boxes && !boxes->isEmpty() ? boxes->join(QLatin1Char('\n'))
                                                  : QStringLiteral("sem conexão"));
    return dm;
}

} // namespace bench

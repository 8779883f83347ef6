#include "platform/Error.h"
#include "setup/InstallationSetup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// tec-setup FOLDER: sets up or refreshes an installation folder and leaves its server running.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prepara a pasta de instalação do TEC e deixa o servidor em execução."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("pasta"), QStringLiteral("pasta de instalação"));
    const QCommandLineOption source(QStringLiteral("source"),
                                    QStringLiteral("pasta do código-fonte (data/)"),
                                    QStringLiteral("pasta"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("porta do servidor"),
                                  QStringLiteral("porta"));
    const QCommandLineOption noPellaro(QStringLiteral("no-pellaro"),
                                       QStringLiteral("OpenPellaro=0 (servidor externo)"));
    const QCommandLineOption noSample(QStringLiteral("no-sample"),
                                      QStringLiteral("não carregar os dados de exemplo"));
    parser.addOptions({source, port, noPellaro, noSample});
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    InstallationSetup::Options options;
    options.folder = parser.positionalArguments().constFirst();
    options.sourceFolder = parser.value(source);
    options.port = parser.value(port).toInt();
    options.openPellaro = !parser.isSet(noPellaro);
    options.loadSample = !parser.isSet(noSample);
    try {
        InstallationSetup setup(options);
        setup.run();
        std::printf("Instalação pronta em %s (servidor na porta %d).\n",
                    qPrintable(QDir::toNativeSeparators(setup.folder())), setup.port());
        return 0;
    } catch (const TecError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}

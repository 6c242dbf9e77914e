#pragma once

#include <QString>
#include <QStringList>

// One option of an ffmpeg command line. The options are kept as objects rather than texts so
// that the order and the exact spelling of each live in one place.
class CliArguments
{
public:
    virtual ~CliArguments() = default;
    virtual QStringList toArgs() const = 0;
};

class LogLevelArgument : public CliArguments
{
public:
    explicit LogLevelArgument(QString level = QStringLiteral("info")) : m_level(std::move(level)) {}
    QStringList toArgs() const override { return {QStringLiteral("-loglevel"), m_level}; }

private:
    QString m_level;
};

class OverwriteArgument : public CliArguments
{
public:
    QStringList toArgs() const override { return {QStringLiteral("-y")}; }
};

class AudioBitrateArgument : public CliArguments
{
public:
    explicit AudioBitrateArgument(int kbitPerSecond) : m_kbitPerSecond(kbitPerSecond) {}
    QStringList toArgs() const override
    {
        return {QStringLiteral("-b:a"), QString::number(m_kbitPerSecond) + QLatin1Char('k')};
    }

private:
    int m_kbitPerSecond;
};

class AudioCodecArgument : public CliArguments
{
public:
    explicit AudioCodecArgument(QString codec) : m_codec(std::move(codec)) {}
    QStringList toArgs() const override { return {QStringLiteral("-c:a"), m_codec}; }

private:
    QString m_codec;
};

// "-ar 0" keeps the input's sampling rate.
class AudioSamplingArgument : public CliArguments
{
public:
    explicit AudioSamplingArgument(QString value = QStringLiteral("0")) : m_value(std::move(value)) {}
    QStringList toArgs() const override { return {QStringLiteral("-ar"), m_value}; }

private:
    QString m_value;
};

// Keeps an embedded cover picture of the input in the output.
class CopyVideoCodecArgument : public CliArguments
{
public:
    QStringList toArgs() const override { return {QStringLiteral("-c:v"), QStringLiteral("copy")}; }
};

#include "platform/linux/SecretKeychain.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace Platform {

namespace {

KeychainStatus statusOf(QKeychain::Error e)
{
    switch (e) {
    case QKeychain::NoError: return KeychainStatus::Success;
    case QKeychain::EntryNotFound: return KeychainStatus::ItemNotFound;
    default: return KeychainStatus::Failure;
    }
}

// Runs the job to its end. The job is deleted by its owner, not by itself.
QCoro::Task<QKeychain::Error> run(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    // A secret is never written to a plain settings file, whatever the backend.
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

} // namespace

QCoro::Task<KeychainRead> SecretKeychain::read(QString service, QString account)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    job->setKey(account);
    const QKeychain::Error e = co_await run(job.get());
    KeychainRead result;
    result.status = statusOf(e);
    if (result.status == KeychainStatus::Success)
        result.data = job->binaryData();
    co_return result;
}

QCoro::Task<KeychainStatus> SecretKeychain::write(QString service, QString account, QByteArray data)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service);
    job->setKey(account);
    job->setBinaryData(data);
    const QKeychain::Error e = co_await run(job.get());
    co_return statusOf(e) == KeychainStatus::Success ? KeychainStatus::Success : KeychainStatus::Failure;
}

QCoro::Task<KeychainStatus> SecretKeychain::update(QString service, QString account, QByteArray data)
{
    const KeychainRead existing = co_await read(service, account);
    if (existing.status != KeychainStatus::Success)
        co_return existing.status;
    const KeychainStatus written = co_await write(service, account, data);
    co_return written;
}

QCoro::Task<KeychainStatus> SecretKeychain::add(QString service, QString account, QByteArray data)
{
    const KeychainRead existing = co_await read(service, account);
    if (existing.status == KeychainStatus::Success)
        co_return KeychainStatus::DuplicateItem;
    if (existing.status != KeychainStatus::ItemNotFound)
        co_return existing.status;
    const KeychainStatus written = co_await write(service, account, data);
    co_return written;
}

QCoro::Task<KeychainStatus> SecretKeychain::remove(QString service, QString account)
{
    const KeychainRead existing = co_await read(service, account);
    if (existing.status != KeychainStatus::Success)
        co_return existing.status;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    job->setKey(account);
    const QKeychain::Error e = co_await run(job.get());
    co_return statusOf(e) == KeychainStatus::Success ? KeychainStatus::Success : KeychainStatus::Failure;
}

} // namespace Platform

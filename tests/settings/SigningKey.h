#pragma once

// An Ed25519 key pair made for one test, and update feeds signed with it.

#include <QByteArray>

#include <gtest/gtest.h>

#include <sodium.h>

namespace morwick::test {

struct SigningKey {
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, '\0'};

    SigningKey()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }

    QByteArray sign(const QByteArray& payload) const
    {
        QByteArray signature(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(payload.constData()),
                             static_cast<unsigned long long>(payload.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }

    // The feed form: the Base64 signature, a line break, the signed bytes.
    QByteArray feed(const QByteArray& payload) const { return sign(payload).toBase64() + '\n' + payload; }
};

} // namespace morwick::test

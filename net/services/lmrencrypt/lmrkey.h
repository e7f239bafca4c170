// The deployment's public key of the credential encryption (lmrkey.cpp).
#pragma once
#include "net/services/lmrencrypt/lmrencrypt.h"

extern const LmrPublicKey g_lmrDeploymentKey;

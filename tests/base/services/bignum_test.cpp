// Multi-precision integers: arithmetic checked against independently
// computed values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/bignum.h"
#include "base/rtl/log.h"
#include "support/testsupport.h"

namespace {

// Number from big-endian hex text.
void SetHex(CBignum* bn, const char* hex) {
    // Taking the text two characters at a time from its end gives the bytes with the least
    // significant first. With an odd length the leading character makes a byte by itself: "10001"
    // becomes 01, 00, 01. Empty text yields no bytes and so sets zero.
    std::string text(hex);
    std::vector<uint8_t> bytes;
    for (size_t end = text.size(); end > 0; end = end >= 2 ? end - 2 : 0) {
        // Clamping the start at 0 keeps the unsigned subtraction from wrapping when one character
        // is left.
        size_t start = end >= 2 ? end - 2 : 0;
        bytes.push_back((uint8_t)std::stoul(text.substr(start, end - start), nullptr, 16));
        if (start == 0)
            break;
    }
    // BignumSetBytes takes the least significant byte first, the order the loop above has built;
    // the BytesAndDigits test pins that order down.
    BignumSetBytes(bn, (unsigned)bytes.size(), bytes.data());
}

// Lowercase hex with no leading zeros, the form in which the expected values in the tables are
// written, so results can be compared as text and a failure prints a readable number.
std::string Hex(const CBignum& bn) {
    // Zero holds no digits, so the loop below would return an empty string for it.
    if (!bn.Count())
        return "0";
    std::string text;
    char buf[16];
    // Digits are stored from the least significant up, so the walk goes down from the top one. The
    // decrement sits in the condition because k is unsigned and a k >= 0 test would not end the
    // loop.
    for (unsigned k = bn.Count(); k-- > 0;) {
        // Only the top digit is printed without padding. The lower ones need their zeros: digits
        // {1, 2} must read "200000001", not "21". This relies on the top digit being nonzero, so
        // an untrimmed result shows up as a mismatch.
        snprintf(buf, sizeof(buf), k + 1 == bn.Count() ? "%x" : "%08x", bn.Ptr()[k]);
        text += buf;
    }
    return text;
}

// Copies the digits, least significant first, so that a whole number can be compared in one check.
// Unlike Hex it exposes the stored layout, including any zero digit left on top.
std::vector<Val> Digits(const CBignum& bn) {
    return std::vector<Val>(bn.Ptr(), bn.Ptr() + bn.Count());
}

// One row checks base^exponent mod modulus == expected. The numbers are hex text for SetHex, and
// expected is compared with the output of Hex, so it must be lowercase and have no leading zeros.
struct ModExpCase {
    // Shown when a check fails. The s= in the names matches the number of zero bits above the
    // modulus's highest set bit in its top digit: 39e851f2 begins with binary 0011, hence s=2 and
    // 510 bits.
    const char* name;
    const char* base;
    const char* exponent;
    const char* modulus;
    const char* expected;
};

// One row states numerator = quotient * divisor + remainder, with remainder below divisor.
// Quotient and remainder are compared as text, so they follow the same lowercase, unpadded form as
// the output of Hex.
struct DivideCase {
    const char* numerator;
    const char* divisor;
    const char* quotient;
    const char* remainder;
};

// Expected values computed independently (python3 pow/divmod).
static const ModExpCase s_modExpCases[] = {
    {"512 s=0, 160-bit exponent",
     "58e993d6008eac08818b5b5c177d3f95d3ceb32be92e78f99493d7cd6e0920e3"
     "736e1730b195dedf1ac96e0eb3b0752fa1f5786c1249ad55b35bd727fe1064ba",
     "ca5150dea26e741a6036c695f17a52489d916044",
     "854635f01ea408b5dbfcf84c97ec3466e1215abadf4d8ce976895e9ac7e1c534"
     "97a28bc3784fc64fe1c96209866039c9e0e5f6954939c2d25ac3efe348a2bd73",
     "2ea371519871d63556d55971631f98bbad24693b687753f2a6aaff40dd34e5ae"
     "049dbbd890e074e84628db2bcf45b783cbbeb2d9da103d11153ed5b7b9ff1266"},
    {"512 s=0, 512-bit exponent",
     "3553ce4c03bf15a7dcd11ad420f1cd334c83e829f07fc77a9fd9bcb9b98ec8cc"
     "a489adb8f32c743ecb6f62b805c396d8e29bfcfa9661c647c503b4b78693b768",
     "da534ec3e6f1c52b4cd45622bb42c5d7027d1865b1d12c4572aeaaa7bce6961b"
     "ea7e937e6fb9334199d3352c9a707b11d95aaf60eb10b3cc190ef6caa29dae58",
     "854635f01ea408b5dbfcf84c97ec3466e1215abadf4d8ce976895e9ac7e1c534"
     "97a28bc3784fc64fe1c96209866039c9e0e5f6954939c2d25ac3efe348a2bd73",
     "91777ec8e97ae920c8ae3930a2fd978840f1088cee55307f54f3ab9c5033a484"
     "d7a02effbb4baeee5451f6e513ad994bd6798331cd9d8ea5ae2db3533e10c29"},
    {"510 s=2, base above modulus",
     "ba58b03c31447e6f5d8674bcdad8a5ba91bb3fde37e0b2c8fbcb72af5fe5135d"
     "60c908e31efb081806710f6b135a88e6e0767af8ba99b91fc1852bcdf269a7be"
     "41716c6dcb772fef74e52c",
     "ff45aad14a1a1b7b341b7065277e0ad89de30aef5553ba0e0e6ba8678e23d103"
     "aa54cc50e22014de042ba4a2dbd4c033bdbfa7c657524f881ec8408cfc5a44bb",
     "39e851f2b1c7336fbe90f13f1a499a48e0cf772d0e859d95fefbd1430246326d"
     "0cd897d71d68917c97b3a154c85bb097512355c935999482f36696ae5821655d",
     "1ad053186a07beff71b541e6ed0479895bc926e8652c5fee0d3e81d19691d2af"
     "99fd7bb9b4461ed6aab636de188588e9051c968d62b6cbbaabb0159ff8ef7636"},
    {"2048 s=0, exponent 65537",
     "7c0bb1aff0eb1068dac61d8502bc150fd80afd9f805077d8ea9c0394ede37279"
     "eed5e6bea1eaa584cc8cec1828fc6a8318258f9ee9bc225f6f1f156b534f1368"
     "162ded8d3b84d05d20269b835556cd68a22959b9ca2e89b18fc11dbdfd6ae5ee"
     "437603ae5ecbff612b6f27a91c0eecb11f6e954362505a129a1f02477eff1e6b"
     "12fd775cedd8b72915b7bc9233ae521ef1cbbfa3f24c5b46c92aab43ed272455"
     "9552cf1741e579aaa9115b4e5d8c0b62b2ee88deb42ff675476f946333ff14d6"
     "ba0db10edc8abea2e949c3305f95ec4eeae78f4d1fe71b479e51ac1f6ebe4bee"
     "81c6de9580860c1385adbc8a500a7e380b22b08404be792c3437adbe5c430eb5",
     "10001",
     "cdc63bbc6cd6a1b714b3d604e7b1eb14bbc9e601e23c96a8662fa80316180006"
     "515539ac10e57fed7e89f13ad7db68250259918e18dc7cacedf42128011b15bb"
     "287af461979751238efe37fe42576914c39d328bef8359d756f436cac34edf31"
     "4887fbd7f799947864037a960fe557e2c8f7a7d204a5ce53821fee90f7ccaeec"
     "a86ee00e1d66190689b06273358366916b17bc3630ddf942b858e8ee03d7bad4"
     "1ec91f6b3a8a77ff1cdb9ea0572a623a120eb98b6a932834b8f17f6fcc645d6a"
     "9585abacd2c6cf368da3ee0802e59cbf218de9ad1167682a9e4d9c18c6190bc5"
     "459eb5850938f22583fde904e992106459e59aba35c8648ac5dd41ffe0134d57",
     "440edf155793d1b9160b6f3ca8245e6319daf492f221733c531953193821a358"
     "85a5155a2249940acdcb67f31e33280784a71d4e7864e7e0524272f14140ee95"
     "ee1ecc970a38814765aa50a0cb9eb488caa40092b3a3868a0da6d6f3f76a9e99"
     "1bd7de617d52459f89e8b61f69e51503eb4f79f937f60567aef6d7c37d4e822e"
     "8032882b4e20279ad95c80f301852a23736438ee5f92702955cabb0cbf75ad09"
     "a014d90e8bc12c479b5f3c63edc8c8ede782c82c7fe5dee62d691ba6220bd69d"
     "70025e57f04a0ee7332ae3c7ee3d9b61648a5d995e73288e0d2852b2720023a6"
     "f9c165e4d2762c244ec848ba6fe2763f5f19b0533ef67411192838978d800f9f"},
    {"2048 s=0, 2048-bit exponent",
     "9dda7d8de892b05a914c977cdac12747efb580fffc5d783002545ca4ed3f0266"
     "820682d5f70fffb2b598eadc5e2286420a53feb4a1f916a4777fd25dfbff754d"
     "df70077b3090c165b34cae11d1b3cb404062e8f3ab732bc21af483a02042608b"
     "13d1f2f0fbe1f62a17c28732133eda19c556045f83469fae49ab324622522d27"
     "9a9b6de23e1ff400141cd7e02d3d7a29481e09e3d21ac598a28f00da5902b12f"
     "f937790a146189dc713133ed0246a6546575d8d73eb0e5887c8f55e1277d44e0"
     "0167ce270b39434c80664b91b93e51d97afd03e5372f667b5bae99136836e795"
     "cc449dac4651bb7d1774b08876011c2119d7795530af2f7dcc6fa09b8a3fcb54",
     "a9e352c9276b9886f86b0d38dbe3e0741d0c9832497ccfa3a21c4e080c60f013"
     "eea22b966fc1084557b58022e52b53ae9b9216ae4fca67e72c02f65601cc7f9b"
     "9f30626ae003a7b4bf281ae22ba51828e74ed1a8f105ed840a47002753d63889"
     "2295ee7d94f69f686768ea97250e1f9861bf2618b15f500dc0dc873617aa8d23"
     "8faece96b073c00e3f2e4492c46e614ca3ec3afb1b5f66f23af83cf06f0fa4e6"
     "127574427b92480381c704c9995297df8535b4da0e2e2ef626c535c0161e51d8"
     "243e460643be825633284ea268f949b1116fa64ece2d10baab818adf8f2eed1e"
     "fb2088587f5815f497063b552f4ea0f32617334d4d65d88638d1a4e81a8589d7",
     "cdc63bbc6cd6a1b714b3d604e7b1eb14bbc9e601e23c96a8662fa80316180006"
     "515539ac10e57fed7e89f13ad7db68250259918e18dc7cacedf42128011b15bb"
     "287af461979751238efe37fe42576914c39d328bef8359d756f436cac34edf31"
     "4887fbd7f799947864037a960fe557e2c8f7a7d204a5ce53821fee90f7ccaeec"
     "a86ee00e1d66190689b06273358366916b17bc3630ddf942b858e8ee03d7bad4"
     "1ec91f6b3a8a77ff1cdb9ea0572a623a120eb98b6a932834b8f17f6fcc645d6a"
     "9585abacd2c6cf368da3ee0802e59cbf218de9ad1167682a9e4d9c18c6190bc5"
     "459eb5850938f22583fde904e992106459e59aba35c8648ac5dd41ffe0134d57",
     "89a28a3f7cfb156a15c73b9eb71507fa853ecd487d407ca32070e28ddda914de"
     "db1ec1cd6021bd8db535dc64e9ee410db3cead3e5d947436d07c7e68be30bee0"
     "fa8dc63923d295e340dbf541549005d0e26faa51edd25d2f0a3d1f4488af0086"
     "068639b25e23e5c7cf430fc1763b765ae6dedbc8be4b1d58e0c9c4adb272cda0"
     "a5dc14824b9d483e6ff7273f9190d4666c97defa9b2483c85dd6e5b01519640b"
     "30fb3d1548cd3c3c149e6f4f763f30a63d883b824247cdb3690fc8e8e3d1a48d"
     "be293f6f04ab8c987a08df78ef27b3b3c2ee38cb400fe5e279524fd518ccdc1b"
     "a5815189d39b242b7285bc8e01ac1c1a46b7bc14508ff779162e37b39e57b5cd"},
    {"2045 s=3, 2048-bit exponent",
     "e071290404c4a0725ad48f61a5b05e766d129785231773df89af8d4fa2fea7d9"
     "6aafa58e34430d7dc905aa20e8406aec6c9766433bc08abd815b521906416b46"
     "d082c5a8e87e7f18fa5ce9c95de0e0d26988c01ab72427dc1d9e0f1c2cb42561"
     "3a5a27cb178cac9a4e12e82fe58a516b80c874653f0ac095062de6c18add5aad"
     "f1bb5d42be23b2ca849f421b9408eb19df98ea8b77904cab0278a440ef973a2c"
     "eac819afaa800b0b236ddcd670d6798530d6cc7ce51eacb97347a3ccc68f1cfa"
     "02a823cff3d0d8c10df7d26e42722d85bb4a4356fc721bc9cbbe89cf3c1e8b60"
     "96016bb295c6342b33f10db547fbbad57aca81e4070e084aaf1e288902becf",
     "ed8944874755b2aa72aec70c33afb7c1feb47552da1649b770b1095c02318313"
     "5b35f8de31bdf2a51e9121f325aae978050b897cf4e633f4c20d3a439350b832"
     "268d1e230727fe81c855b107045e6f96eecc29c47f42983f383502dca54a93d8"
     "316cc708fe8e216c7660336a58ee0e0932b7f5f2074f0971be7c48f120d95ae7"
     "35ed4217a07932b37f0a085594f3f6ef0a828b29124e6776c7e9728a9588871d"
     "29275be56f0521e7cba4a206a31cb0b78c42a4a327c6f1b60a182f99af704321"
     "602024f4e09e8147e2cc94b6b0e8937333a6af8458a959eda649ad9a8e55970a"
     "f1c4759e06a745a4455d8c7239adcaca38fe34d189c9205ced66ba69aeaa4e69",
     "138e726e1998bf1756813c0232228ef92fa429b22575397914160270499ef8d7"
     "144cc84917a7c2e7ab449ed73b30a7707602fb19f9228867ba2c01432f6beff1"
     "d53a69ed7407d270f7c16f42896466fbf50156a11b5bc54816b6fc59e4420b84"
     "132d17e05a8f876cc3b19dae7e94b9775e3a4d42ef6112eabd0235a279ae8d26"
     "9e82407e43a2b60cc9e194c099a319e65d289578e015d107aa2caf8b9f306398"
     "9098917785a343e062d56e2db371ee2f697218293d1e01bf96885cb2d11e7d6f"
     "d8e81071ac3319a5691ecfff75dc1a8840521bff0b21a464d156576a6f509353"
     "fdd538efcd7015c3e886925589c4d37d22ec335932760c78f1f136ebca124491",
     "a0adbc4977d0468cccaa6bc617b5d5271750b6e9dd01e5139994d93041262b50"
     "5eebfe51379bde72ea7d72131382247a516f046b45ad412e943904e191787e97"
     "67f380142658d8047b55b3433f578bf47f1bd56bfd106f1919f694a99489ada8"
     "60296e1d81f521edd6bae74c1c5bb4633625f35c6a7f2a285d6962bbb79ef37a"
     "a42c0e918640afd9de57eb42d78c596e866e9b8019407cd9c2d59348628e9369"
     "e0a69819b9e6ee17699cb4e273b59efc9848452448828542444cd64da05da9b1"
     "3c1370abb9b4164951ba4db0e1fa96b27c555283f71a17552e9bbdfee04b30b9"
     "a3c986c3d21e83d3f129a2c597e5942b1f618cbd56c72b6bda0a19bba0a1c8f"},
    {"even modulus",
     "ab38f124e2f6dc8af7095015907b6afead6da2db6ae8a1c90cb677d6b838260e"
     "f3861437cda",
     "976fe5612ee843e9ff2b2fe9a93ee949dcbb965c818cec5018b35f89f726012c"
     "c6e21137761",
     "85e6ec38bf57c2217291973d01f0056e5da854a182d37c6f0fd2c5633a18051c",
     "4554d030f79afbdc3f08de14dfb4f273e17a0dc7709277ba24025ca71c15c454"},
};

// Besides ordinary operands of various lengths, the last two rows push quotient digits to their
// limits. In the row before the last the numerator is d * 2^256 - 1, so the quotient is 2^256 - 1,
// all ones, and the remainder d - 1. In the last, 2^512 - 1 over 2^255 + 1 gives 2^257 - 4,
// remainder 3.
static const DivideCase s_divideCases[] = {
    {"8fcf9b58266694574533df756f9ffdb519d6a403dc47be1f67c4ac9e3484b690"
     "3037beae5e38e7f5fd722927cd609ab3efd1069609050f918c7a5a68da48a04e"
     "37b973f67664294ee7aa78936795f051b2b69c5f1cd4a79d2632c5f8b1689285"
     "eb495d902c6a3e22f1e9f8c58a11f564c49bf49d378588e7d1309960e1",
     "a79bb74f245c4e6213705c5b4bc62bb65a1f37e9a1a3497961462cf756668c78"
     "33afcc549cb",
     "dba716d50b3b63c9e54397ae4b71ea08c7e4264a763a2e83dbd84206b69d4a40"
     "f4e03859287c321137370af04bc9c39eeabbd6d5ed0ed1c12955e4d2bba5ab6c"
     "432dbbdf25b3eb8a08d4f0f7833f33e2d780285594b2c4b",
     "8a100302ea4e957323f81b42d110be9fed06de47051cd0b4a98c88a30e57123c"
     "12c08a4de68"},
    {"d78278c50be9303dde13263cc436391a57256f46d4a3f4b03466d92f5d5b00b0"
     "c8e431e70d7950380759081a1ac783ecea11ff115ec3ba6fdfe3f8526f37794e"
     "511efa74d4718c65cd2eb3971a455f8bb2b0487242258864898c6bc744f1e23d"
     "bd3e01051ae6f640fe9280517eaccd2825ff8bef5f0f306bada423327c24e3b9"
     "77bf16e5cd5b542c1e1b548a65fb15e1d581fb8c5e07b9a63dbd7402908404e8"
     "e41f714758bcc89d4fb420af4e1ad519fd9cb1676d7316d7a1f6acb00bcf50e0"
     "a6ee97a1898361f2f8296e460e80a4099ff1af1b96cafaa4a8331cb3d5bd5a6d"
     "134f42cc2a9d33040fe43bccaab42cf5312903ed74b353d3038c0f9b9023dd26",
     "c27883a447f2435940befe9aeeba574f6412f3ba723488cb574ef867aaf3c2fd"
     "1269f16751f210605fee167b94f90cf9a2318477825ebac4e3fbbbadc32c8990"
     "451569894660c43e5f4550cec4625ad011852ef7ade21c220ef666835be5601f"
     "18753934ab575091883f6b082da510c5d80fb1e7ca34ebd596c573a745c55453",
     "11bb209ce3d45ac2405acd74cf8d2279b3fe4f3332da3be280c604088d8c4198"
     "65130339954cc0f97fcfc66c992fc7bfc9236f4134e15442a2de5d6c8d073fdd"
     "dd4f8c37a555735cb9b7b8564bbd746da827feadf565ab091fcdc77ab526c41e"
     "9d215de91c0998b41420a7c71b37f0c931a49dbace014f6643eab9c7a422150a"
     "d",
     "eb7340c1210685d7d2f2a90615ecb86ddb70ff58a66dd0dedda5cb1a3b80c666"
     "841f26a7aa6c0b65b5c823d7a394c4cef89827834e62c06dd7b453243c1086f3"
     "7a1e9c503d49590041304fe75cb4c31ad43e561b307376d491d09a3614fc3d49"
     "80e64ec2016540b4cfd6a330c493c32850fe18ec708ba36768e00087abcf10f"},
    {"2479e6e964b9022005e2f6af787d238ff",
     "cf0f2887b52eb124",
     "2d190553301d05a76",
     "819c63ea88c5ea67"},
    {"dceedeed90d50a89e29ae4d5c864481a462f72a8b3b509f0ba4a89f7490d716c"
     "e3a12a7a4dddff51015d823bc1f165873e612dc5fc533d78e71bc5e352425320"
     "7370d42dedf1a8a4b7f9311575c578120378a3f07717b1f16738d3fbece0a8ae"
     "8a35a34e9e31aded941f0ce6119eb0243b349ee6c4557ef4773006e4f586b36c"
     "498d36b6fc01da5b3fd780b0f3b3091cde7a5e9b401a81b2646e2a8c7cabc757"
     "c8a71e46bc45dc55c4d519529406962e3a83a79529d367a8eedb273a3b489b22"
     "bd9a7a400c4b27cdf8af328b5afde564fa1ea686736e278eb36cc7fb41435604"
     "682e13d1132a41544e3e91897b351bc29f8351c691c6fb431b4030c41c00d150"
     "7f7ac7ff91fd3d78ec4da111e0940f2e03c5f50766fd720ac6d4a75c6ec8173b"
     "44e5fbcfbfbfc6c0ecfa53370ab17943bd7f15cca7b97734eee92c7072076327"
     "dd6d6e3c0a0428760ec361eb1fda7c1f32a28b47d66a60de644487d19d140970"
     "123ff21e78622acf099ce5437603a693d15c1cf6aa171d5c0994223f446034f0"
     "4c61910384cda267c5f98d21b579940f1c444e07c2b3f24ba14f22d445e28222"
     "53f8f649b30b74c2d2c84327581988e4d2de22daea67d5005bd3ab6187c8db30"
     "39cc1e6b0709111dce997e6ca1f3ca4348d7b72b49ed67a45e79030bee197cfa"
     "e3f4eabe595a80ec48d063511271dcb494fa8bbb6565913a2741511c694f1199",
     "c9e3cd0602cd6e7220c8abe33ecc10774a9a2fda220d2bcd748c57978483c701"
     "800d59d15af8ca7834a48d5dd71cf770aed0863c3cad4619ecab122c840ae601"
     "f24d050a89501b9c8824ecb3d95990813a729b8041d43c1fd749c07720f6b18e"
     "55c1bb97a6e4a80d80a704c121b0fbaedd1e6e24c824371aba0ba50faaa85e8f"
     "a67cff79f0f0fce7c352786e4aa85df9f7901a2ae4d8418b6bcfd957737ff069"
     "fa51087db0d3ac5371730c4349f357c3613cfed3ec4e94bc5d267fc497c5c7ae"
     "ee4211a1557c7888f3181ff1f9541ad00984397e19cb88c996dee6c0b892465d"
     "99baed70de8604636a0364194b20610b9090bea26517e574b5f95a82cf89b94d",
     "11825ad69c5b36a0c7164de4a9046b8b497db836fd0c6094eeb074948e96ebd3"
     "cc04c42f36626866b1496a3da08c3c723a8c07cd26ab854c3e12613c13bed8b0"
     "2e0352e8b95b65837512e43eca7013bd30094da04af8d64eb4d96d05b9ae25ba"
     "98af13870532871c043e40e65c8213d8a4fb000f1d3992f20f1ffee4e30a13ff"
     "86c8eccc8628167413c3098c5092f6ace87d653e0f27155cca869e75dcb4b825"
     "44a93038f305c49e852a497f3e9db24e5816bd5ed833e4a52c0a4fdbab69e674"
     "56b1e00c098171b038a4c69009024929648ac443c7bea52e9ca6bfa9a19131d4"
     "594abc80466588f10a8e075ab7b663aa0105308676f01d191f197a5d2b945f58"
     "5",
     "8130db79054b87c7df1ef1b451158705ac594332f600d2ff5b6140f70c6f9d80"
     "3731bc0d544192dc14b60257e0fb0b856c165ce32baf7391ac9eeb8c63075f01"
     "1d840efbd3f8266b77e818153d8dfb60a98a5a764d3c486940d164c71b0e05d5"
     "78a99a7563cf66a761c05f07d2e1076ea02fa4c06cff61f5bed0d617e2773984"
     "95e97c04bded53d267569337ab489719cc3aa54bb83722dbd11081431ca2c0cf"
     "ec39a1591c8762fc88ef107acfe114a7cf4e6a9cfab1b68931a44992838478c4"
     "4870bac82df6057e32aed00322fb9f5dc736734e6e009c01fcdafb35fb24d481"
     "e78d247f7eb217635fca088dcb18e6b941117ea63169f8753f06015631aa1b98"},
    {"b509026281f2a31640168900",
     "19bdab01f",
     "70871700e21db4c6",
     "9f998506"},
    {"ffffffff000000971bf5c997706001192140aeacef0a3ebe64cae6f86e87890e"
     "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "ffffffff000000971bf5c997706001192140aeacef0a3ebe64cae6f86e87890f",
     "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "ffffffff000000971bf5c997706001192140aeacef0a3ebe64cae6f86e87890e"},
    {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
     "8000000000000000000000000000000000000000000000000000000000000001",
     "1fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
     "c",
     "3"},
};

// 512 hex digits, or 64 full digits of 32 bits. It is both the first factor of s_mulProduct and
// the number squared in s_mulSquareA, so a change here means working out both again.
static const char s_mulA[] =
    "ff36196ea3a87918a771b70ae77ad36b2d379a14ba511ba5eeaea1169079b46b"
    "248019ef13d3c99d1ad6a45c03c0315947ae98eda5de6013e390b643fa20fe5c"
    "bc596b5d8afd34dc75ad0141087c7dbb5b0652373c80f46122f4113477c6dec0"
    "f42a95c0cc423f18de47e3942bfb51d4370d9e1d262acf4bbd063e2b06920577"
    "115664e76d23f9862014b1f410f170f91548ac9bd3aac084c39137cbeb82951a"
    "441b83dacc5da303b96f93df94a339f786c92e70ea57eb42049308aa5522314c"
    "10a93f6c321da11c7b73f74317064b0b1d37e72a8801212d15b4689c100f4519"
    "a6cc49af1b9c1ced96a2de97c99a0ea9a53f0539742edd13a1cb710cf21d5c04";
// Shorter than s_mulA, with 375 hex digits, so the factors differ in length and the top digit is
// only partly filled.
static const char s_mulB[] =
    "a5ff1c508d9f4ed2f8f32574195386d09b5272a67d27c8dc7bb32286221731ab"
    "0c9eba91b25bc0c3b31a0b62e69aad574ec1c1abdb8898f60ff4abdc59ddbe85"
    "04216f4befb7805ee6504bc29a80783d7e05c7361ce65ba40318cb58556ccc59"
    "0ba7d62e58d2b9aff8a5769868547466a37f2901c94b0d906f20e07d862e77f1"
    "9d15a50186f97d2ddc26dca02e6c50ae081cfffd466e4c88a695eaecde43bee3"
    "2309f4d6f9176d73f9028a3df5675084938a8efc76090d656d1a3e5";
// s_mulA * s_mulB, with 512 + 375 = 887 hex digits. The low bytes give a quick check: 0x04 * 0xe5
// = 0x394, and the text ends in 94.
static const char s_mulProduct[] =
    "a57c3181dd9044879f8a708d60403c76cf26240159814296b188cbbf17ff26e6"
    "714ad7a9b77e7bb32c60ae84646c146436155a184072d43ddc6547f17d1c0458"
    "cbe9d2816858f3fdae42ccb49a7bf3fd7dc8f27c784a34f34fd355ea7bba5926"
    "347d2e7468671541e3ba8fcbf5a2d6929aa8430bf2475a8563e44d6adb2fc510"
    "2fbf246eeb1cfcc90de925e590d5d2d96cb7500af4769ae795bd8d72391f0f1c"
    "15898a66ac9990a9ecc28edee9b7207a365557fa5cf180bef864d7ec275fd06b"
    "03c8779f3404ccf38125b3fcb8435aa8daa7c5a18d231117e774504dac6987d0"
    "c4ad18399a5044cb4ade21182bb5c2a5c29ea30df0d3010cf210cd49882e70d6"
    "a65c318f2965c1049c63a37ef3490ab0798dd3d17f519604fa0d8e481ed08ded"
    "a5feda35ccae1fc25d762fd9d4d18b8bc2033d81fec6b8938a5651fbb5666284"
    "74ff5d808a9f3f5282d90a02d2f3844ace2a4b58e415aca2c031549baf6a110b"
    "0c55130353648b6e7d62adcf76a233a9d0ae1ce7eb306968f20acfee8be85e69"
    "e86c0a1647a3c32dbe38bafab502c44dcc9f5ce97c695b1ba769e9566b3918e1"
    "36dea329a9118728e8026d9849b983f91739fee6eac10f6bd1ddb94";
// s_mulA squared. BignumSquare and BignumMul with equal factors are both held to this value.
static const char s_mulSquareA[] =
    "fe6cd219273d781a290a09999c18ac97131ae1fad372f334d5ee2b170a533599"
    "a6942da711c764f64edf2941f1160646bb380bf82092f9e66cff6d749265ea4b"
    "df2cf066db45fcb89f01d1b14359b0dd8b84f308fff898507231958f6b35a407"
    "dacf576e09ff97b6a9aa054c7320e00a0baa0075dc99ef6ae095c561dbe332d4"
    "fdbab10419e935bd5c22b1bd91c17f9adbbfbf6c59cbc694a6c8032972188812"
    "baffbcd74db8863036d3cbe0d20ed2f42fe7418d289588c765703a136c5490d2"
    "d17297daab63b1517d2a4563b76e1fe4f23be97fa084f4c4c088e2010e54e687"
    "3a3cbdfbb95f3db43abb741b19c64f19315930e4476f832baf99d03e0bf87bce"
    "66dfb8d77ebbc6fb91e569839368408992495687690ab5346462fdec1a610093"
    "b3d8df2e1a2f4474b188ea25e0386b3af6dc0029b7fb577ef3e587e3c9c2a32c"
    "ea029c55ceb7f2f2ee373cf7d447ddcd41acba68f9acde361441aa2fe0a0e3f9"
    "115871147051623885e8227a5f9878ba4e93c7acae8bd430b2fb17087363e304"
    "fd5e050f871cf3828ab5224c99dabdf178055117efbb5ebd0d5bef5067b1edc5"
    "0808c8fda5589742e23900f69bfb152b21aed790f943b73faf26f61a8293c5f2"
    "c8163d862c3db33bd241fed8d8600a1ab8c609233e01377eba8b2ab5c2f04a68"
    "526e63aea170f2f8ca7d29f62db933fc7059678a17a7e74a794fadb589fae010";
// Digits here and in the next three tables are least significant first, as Digits returns them.
// The tables pin the exact output for one fixed seed, so a change to the generator's arithmetic or
// byte order shows up here.
static const Val s_random512[] = {0x316e8b03, 0xe98de67a, 0x57290338, 0x0f485eaf, 0x7afc180c, 0xb156bc77, 0xfb951c7c, 0x3135443e, 0x7b75a443, 0xdad51d6c, 0x32d23de6, 0x37619084, 0x19fd16e7, 0x1e8c6985, 0xa861245a, 0x3812221b};
// The seed as the 512-bit request leaves it, still five digits long. It is also the starting seed
// for s_random100.
static const Val s_seedAfter512[] = {0x443b3761, 0x702219fd, 0x58db1e8c, 0x2be6a861, 0x21623812};
// 100 bits are three full digits and 4 bits more, so the top digit must stay below 16; here it is
// 3.
static const Val s_random100[] = {0x83ef27cc, 0xc6a3c537, 0x4adb7387, 0x00000003};
static const Val s_seedAfter100[] = {0x21623812, 0x7d3083ef, 0x1dc0c6a3, 0x6df94adb, 0x15745bf7};

// Lines logged while it is open.
class BignumLogCapture {
public:
    // The queue is opened on construction, so the object has to exist before the calls whose log
    // lines are to be counted.
    BignumLogCapture() : m_queue(LogQueueOpen(0)) {}
    ~BignumLogCapture() { LogQueueClose(m_queue); }
    // Counts by reading the queue until a read yields nothing. The lines are used up by this, so a
    // second call would count only what was logged in between. The severity is read but plays no
    // part in the count.
    int Lines() {
        int severity;
        int lines = 0;
        while (LogQueueRead(m_queue, &severity))
            ++lines;
        return lines;
    }

private:
    // Owned by this object: opened in the constructor and closed in the destructor.
    LogQueue* m_queue;
};

} // namespace

TEST(CryptBignum, BytesAndDigits) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    CBignum n(sizeof(bytes), bytes);
    // The first four bytes form digit 0 with byte 0 lowest, giving 0x04030201; the fifth starts
    // digit 1, whose other bytes are filled with zeros.
    EXPECT_EQ(Digits(n), (std::vector<Val>{0x04030201, 0x00000005}));
    unsigned count = 0;
    const Val* data = BignumGetData(n, &count);
    // The size is in bytes but covers whole digits: two digits make 8, although only 5 bytes were
    // put in.
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(data[1], 5u);

    // Leading zero bytes are trimmed; zero has no digits.
    const uint8_t padded[] = {0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    // Nine bytes would take three digits. The upper two are zero and must go, since the top digit
    // has to be nonzero for Count and Hex to give one answer per value.
    BignumSetBytes(&n, sizeof(padded), padded);
    EXPECT_EQ(Digits(n), (std::vector<Val>{0xFF}));
    BignumSetInt(&n, 0);
    EXPECT_EQ(n.Count(), 0u);
    // With a size of 0 there is nothing to read, so a null pointer is accepted.
    BignumSetBytes(&n, 0, nullptr);
    EXPECT_EQ(n.Count(), 0u);

    CBignum bits;
    // The arguments are the lowest bit and the number of bits. Bit 33 is bit 1 of digit 1, hence
    // {0, 2}; below, 60 bits from bit 4 run up to bit 63 and fill both digits except the low four
    // bits.
    BignumSetBitRange(&bits, 33, 1);
    EXPECT_EQ(Digits(bits), (std::vector<Val>{0, 2}));
    BignumSetBitRange(&bits, 4, 60);
    EXPECT_EQ(Digits(bits), (std::vector<Val>{0xFFFFFFF0, 0xFFFFFFFF}));
    BignumSetBitRange(&bits, 7, 0);
    EXPECT_EQ(bits.Count(), 0u);
}

TEST(CryptBignum, CompareAndShift) {
    CBignum a, b;
    SetHex(&a, "100000000");
    SetHex(&b, "ffffffff");
    // The larger number has a low digit of 0 and the smaller one of all ones, so the order must
    // come from the digit count or the top digit, not from the low end.
    EXPECT_EQ(BignumCompare(a, b), 1);
    EXPECT_EQ(BignumCompare(b, a), -1);
    EXPECT_EQ(BignumCompare(a, a), 0);
    CBignum zero;
    // Zero has no digits at all, so this comparison has no top digit to look at on one side, and
    // the next has none on either.
    EXPECT_EQ(BignumCompare(zero, b), -1);
    EXPECT_EQ(BignumCompare(zero, zero), 0);

    CBignum s;
    SetHex(&s, "80000000ffffffff");
    // Every digit passes bits to its neighbour, and source and result share storage here. A digit
    // overwritten before its old bits were carried over would spoil the result, which also grows
    // from two digits to three.
    BignumShiftLeft(&s, s, 31);             // in place, across a digit
    EXPECT_EQ(Hex(s), "400000007fffffff80000000");
    BignumShiftRight(&s, s, 31);
    EXPECT_EQ(Hex(s), "80000000ffffffff");
    // A shift of 0 is an edge case of its own: the usual carry from the neighbouring digit would
    // shift by 32 - 0, which C++ leaves undefined for a 32-bit value.
    BignumShiftRight(&b, s, 0);
    EXPECT_EQ(Hex(b), "80000000ffffffff");
    // From here the 64-bit value is shifted out in place by 1 + 31 + 31 + 1 = 64 bits, so it loses
    // its upper digit on the way and ends as zero with no digits.
    BignumShiftRight(&b, b, 1);
    EXPECT_EQ(Hex(b), "400000007fffffff");
    BignumShiftRight(&b, b, 31);
    EXPECT_EQ(Hex(b), "80000000");
    BignumShiftRight(&b, b, 31);
    EXPECT_EQ(Hex(b), "1");
    BignumShiftRight(&b, b, 1);
    EXPECT_EQ(b.Count(), 0u);

    // The capture lets the test look for a failed assertion by its text. That text is the
    // condition as written in the bignum code, so rewording the condition there means changing the
    // string here.
    AssertCapture capture;
    // Shift counts run from 0 to 31, as a digit has 32 bits; 32 is the first one refused.
    BignumShiftLeft(&b, s, 32);
    EXPECT_TRUE(capture.saw("b < 8 * sizeof(Val)"));
}

TEST(CryptBignum, MulAndSquare) {
    CBignum a, b, r;
    SetHex(&a, s_mulA);
    SetHex(&b, s_mulB);
    BignumMul(&r, a, b);
    EXPECT_EQ(Hex(r), s_mulProduct);
    BignumSquare(&r, a);
    EXPECT_EQ(Hex(r), s_mulSquareA);
    // Both factors are the same object here, which must give the same value as the separate
    // squaring routine.
    BignumMul(&r, a, a);
    EXPECT_EQ(Hex(r), s_mulSquareA);

    // Results may be an operand.
    BignumMul(&b, a, b);
    EXPECT_EQ(Hex(b), s_mulProduct);
    BignumSquare(&a, a);
    EXPECT_EQ(Hex(a), s_mulSquareA);

    // All-ones digits give the largest partial products and carries. (2^96 - 1)^2 = 2^192 - 2^97 +
    // 1, which is 23 f's, an e, 23 zeros and a 1.
    SetHex(&a, "ffffffffffffffffffffffff");
    BignumSquare(&a, a);
    EXPECT_EQ(Hex(a), "fffffffffffffffffffffffe000000000000000000000001");
    CBignum zero;
    // A product with zero must come out without digits, not as a row of zero digits.
    BignumMul(&a, a, zero);
    EXPECT_EQ(a.Count(), 0u);
}

TEST(CryptBignum, Divide) {
    CBignum n, d, q, r;
    BignumSetInt(&n, 5);
    BignumSetInt(&d, 7);
    // The remainder is passed before the quotient. A numerator below the divisor gives quotient 0,
    // and the numerator itself is the remainder.
    EXPECT_TRUE(BignumDivide(n, d, &r, &q));
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(Hex(r), "5");

    SetHex(&n, "10000000000000000");    // 2^64 / (2^32 + 1)
    SetHex(&d, "100000001");
    // 2^64 = (2^32 - 1) * (2^32 + 1) + 1, so the one quotient digit has its largest value. An
    // estimate from the top digits alone, 2^32 / 1, would not even fit in a digit and has to be
    // brought down.
    EXPECT_TRUE(BignumDivide(n, d, &r, &q));
    EXPECT_EQ(Hex(q), "ffffffff");
    EXPECT_EQ(Hex(r), "1");

    // The four numbers are reused from row to row, so digits left from a longer earlier value
    // would also be noticed.
    for (const DivideCase& c : s_divideCases) {
        SCOPED_TRACE(c.divisor);
        SetHex(&n, c.numerator);
        SetHex(&d, c.divisor);
        EXPECT_TRUE(BignumDivide(n, d, &r, &q));
        EXPECT_EQ(Hex(q), c.quotient);
        EXPECT_EQ(Hex(r), c.remainder);
        // Either result alone, and into the numerator or the divisor.
        CBignum only;
        // Either output may be null when only the other is wanted; the one still asked for must
        // not change because of that.
        BignumDivide(n, d, nullptr, &only);
        EXPECT_EQ(Hex(only), c.quotient);
        BignumDivide(n, d, &only, nullptr);
        EXPECT_EQ(Hex(only), c.remainder);
        // Copies are divided because the next call overwrites both of its operands.
        CBignum n2, d2;
        BignumCopy(&n2, n);
        BignumCopy(&d2, d);
        // The remainder lands in the numerator and the quotient in the divisor, so neither output
        // may be stored while its operand is still needed.
        BignumDivide(n2, d2, &n2, &d2);
        EXPECT_EQ(Hex(n2), c.remainder);
        EXPECT_EQ(Hex(d2), c.quotient);
    }
}

TEST(CryptBignum, DivideByZeroFailsAndLogs) {
    BignumLogCapture log;
    // q and r start out nonzero, so finding them empty afterwards shows that the failed division
    // cleared them.
    CBignum n(12345u), zero, q(7u), r(9u);
    EXPECT_FALSE(BignumDivide(n, zero, &r, &q));
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(r.Count(), 0u);
    CBignum m(3u);
    // A zero modulus fails in the same way: false is returned and the old 3 in m is replaced by
    // zero.
    EXPECT_FALSE(BignumModExp(&m, n, n, zero));
    EXPECT_EQ(m.Count(), 0u);
    // One line for each of the two failed calls. An extra message from either path would break
    // this count.
    EXPECT_EQ(log.Lines(), 2);
}

TEST(CryptBignum, ModExpSmall) {
    // Expected values by 64-bit square-and-multiply.
    struct {
        // One digit each, so the expected value can be worked out in 64 bits: both factors are
        // below the modulus, hence below 2^32, and their product cannot overflow.
        Val base, exponent, modulus;
    } const cases[] = {
        {7, 0, 13},             // 1
        {2, 10, 1000},          // 24
        {0, 0, 13},
        {0, 5, 13},
        {5, 3, 1},              // everything is 0 modulo 1
        {5, 0, 1},
        {3, 200, 0x80000001u},  // top digit already normalized
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFBu},
        {12345, 0x80000000u, 2},
    };
    for (const auto& c : cases) {
        // Not simply 1, because modulo 1 the answer is 0 and with exponent 0 the loop does not run
        // to reduce it.
        uint64_t expected = 1 % c.modulus;
        // Goes through the exponent from its lowest bit while b is squared each round. For 2^10
        // mod 1000, b runs through 2, 4, 16, 256; bits 1 and 3 are set, so the result is 4 * 256 =
        // 1024, reduced to 24.
        for (uint64_t b = c.base % c.modulus, e = c.exponent; e; e >>= 1) {
            if (e & 1)
                expected = expected * b % c.modulus;
            b = b * b % c.modulus;
        }
        CBignum base(c.base), exponent(c.exponent), modulus(c.modulus), result;
        EXPECT_TRUE(BignumModExp(&result, base, exponent, modulus));
        EXPECT_EQ(Hex(result), Hex(CBignum((Val)expected)))
            << c.base << "^" << c.exponent << " mod " << c.modulus;
    }
}

TEST(CryptBignum, ModExpLarge) {
    // The rows include a base longer than the modulus, which must be reduced first, and an even
    // modulus, for which Montgomery reduction, needing an odd one, could not be used directly.
    for (const ModExpCase& c : s_modExpCases) {
        SCOPED_TRACE(c.name);
        CBignum base, exponent, modulus, result;
        SetHex(&base, c.base);
        SetHex(&exponent, c.exponent);
        SetHex(&modulus, c.modulus);
        EXPECT_TRUE(BignumModExp(&result, base, exponent, modulus));
        EXPECT_EQ(Hex(result), c.expected);
    }
}

TEST(CryptBignum, ModExpAliasedOperands) {
    // One row is enough, as only the place of the result changes. Each call writes over one of its
    // inputs, so that input is set again before the next call uses it.
    const ModExpCase& c = s_modExpCases[0];
    CBignum base, exponent, modulus;
    SetHex(&base, c.base);
    SetHex(&exponent, c.exponent);
    SetHex(&modulus, c.modulus);
    BignumModExp(&base, base, exponent, modulus);
    EXPECT_EQ(Hex(base), c.expected);
    SetHex(&base, c.base);
    // The exponent's bits are read throughout the calculation, so the result must not reach this
    // number until the last bit has been used.
    BignumModExp(&exponent, base, exponent, modulus);
    EXPECT_EQ(Hex(exponent), c.expected);
    SetHex(&exponent, c.exponent);
    // The modulus is needed for every reduction up to the last. It comes at the end of the test,
    // so it needs no resetting.
    BignumModExp(&modulus, base, exponent, modulus);
    EXPECT_EQ(Hex(modulus), c.expected);
}

TEST(CryptBignum, LentStorageOutgrown) {
    Val storage[2] = {0xDEADBEEF, 0xDEADBEEF};
    {
        // The number works in the caller's two digits and does not own them. The inner block makes
        // its destructor run before the final check on storage.
        CBignum n(storage, 2);
        EXPECT_TRUE(n.IsLent());
        // 64 bits fill the two lent digits exactly, so no move is due yet.
        SetHex(&n, "123456789abcdef0");
        EXPECT_EQ(storage[0], 0x9abcdef0u);     // still in the lent storage
        // This value needs more than two digits, so the number has to take memory of its own and
        // stop using the lent array.
        SetHex(&n, "1000000000000000000000000");
        EXPECT_FALSE(n.IsLent());               // moved to the heap
        EXPECT_EQ(Hex(n), "1000000000000000000000000");
    }
    // The upper digit still has its value from the first SetHex, so neither the move to the heap
    // nor the destructor has cleared it.
    EXPECT_EQ(storage[1], 0x12345678u);         // the caller's storage is left alone
}

TEST(CryptBignum, Random) {
    const uint8_t seedBytes[20] = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a,
                                   0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x20, 0x21, 0x22, 0x23, 0x24};
    // 20 bytes make a seed of five digits, the length of the two seed tables.
    CBignum seed(sizeof(seedBytes), seedBytes), out;
    // The seed is both input and output: the call replaces it with its next state. The checks
    // below therefore depend on the order of the two requests, the second continuing where the
    // first stopped.
    BignumRandom(&out, 512, &seed);
    EXPECT_EQ(Digits(out), std::vector<Val>(std::begin(s_random512), std::end(s_random512)));
    EXPECT_EQ(Digits(seed), std::vector<Val>(std::begin(s_seedAfter512), std::end(s_seedAfter512)));
    BignumRandom(&out, 100, &seed);
    EXPECT_EQ(Digits(out), std::vector<Val>(std::begin(s_random100), std::end(s_random100)));
    EXPECT_EQ(Digits(seed), std::vector<Val>(std::begin(s_seedAfter100), std::end(s_seedAfter100)));

    // Same seed, same output; the advanced seed gives another.
    CBignum seed2(sizeof(seedBytes), seedBytes), first, second;
    BignumRandom(&first, 512, &seed2);
    BignumRandom(&second, 512, &seed2);
    EXPECT_EQ(Digits(first), std::vector<Val>(std::begin(s_random512), std::end(s_random512)));
    EXPECT_NE(Digits(first), Digits(second));

    // An empty seed gets one digit; no bits asked gives zero.
    CBignum empty;
    // The output for an empty seed is not fixed, so only its size is checked. 40 bits are one
    // digit and 8 bits, which keeps a second digit below 0x100.
    BignumRandom(&out, 40, &empty);
    EXPECT_EQ(empty.Count(), 1u);
    EXPECT_LE(out.Count(), 2u);
    // High zero digits are trimmed, so the second digit may be absent and is read only if it is
    // there.
    if (out.Count() == 2) {
        EXPECT_LT(out[1], 0x100u);
    }
    BignumRandom(&out, 0, &seed);
    EXPECT_EQ(out.Count(), 0u);

    AssertCapture capture;
    // The result and the seed must be different objects, as both are written by the call. This
    // comes last because the seed's value is of no use afterwards.
    BignumRandom(&seed, 64, &seed);
    EXPECT_TRUE(capture.saw("seed != this"));
}

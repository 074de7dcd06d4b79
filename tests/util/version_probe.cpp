// SPDX-License-Identifier: GPL-3.0-or-later
// A program that only carries a version resource whose product version differs from its file
// version, for the version tests.

int main() {
    return 0;
}

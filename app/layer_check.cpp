// SPDX-License-Identifier: GPL-3.0-or-later
// Linked with one layer's library whole and only the layers below it (app/CMakeLists.txt): it
// links when the layer calls nothing above itself.
int main() { return 0; }

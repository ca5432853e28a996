// The layout of LICENSES.txt: the product and its rights line, a title banner, what the text holds
// and where its entries come from, when it was made, then one group of package entries for the
// page and one for the core.

export const entryRule = '-'.repeat(78);
export const bannerRule = '='.repeat(78);

/**
 * @typedef {{ name: string, version: string, license: string, author?: string,
 *             repository?: string, licenseText: string }} PackageNotice
 * @typedef {{ title: string, packages: PackageNotice[] }} NoticeGroup
 */

const explanation = [
  '本ソフトウェアには、以下のオープンソースソフトウェアが含まれています。',
  '各パッケージの著作権表示とライセンス条件を、パッケージごとに以下に記載します。',
  'ユーザーインターフェースのパッケージの記載は各パッケージの package.json と',
  'ライセンスファイルから、コアのライブラリの記載は Debian パッケージの',
  '/usr/share/doc/<パッケージ名>/copyright から取得したものです。',
  '',
  'This software includes the open-source software listed below. The copyright',
  'notices and license terms of each package follow, package by package. The',
  "entries of the user interface packages are taken from each package's",
  'package.json and license files; those of the core libraries from the Debian',
  "package's /usr/share/doc/<package>/copyright file.",
];

function banner(title) {
  return [bannerRule, title, bannerRule];
}

/** @param {PackageNotice} notice */
export function formatEntry(notice) {
  return [
    entryRule,
    `${notice.name} ${notice.version}`,
    `License: ${notice.license}`,
    ...(notice.author ? [`Author: ${notice.author}`] : []),
    ...(notice.repository ? [`Repository: ${notice.repository}`] : []),
    entryRule,
    '',
    notice.licenseText.replace(/\r\n?/g, '\n').trimEnd(),
    '',
  ];
}

function countOf(packages) {
  return packages.length === 1 ? '1 package' : `${packages.length} packages`;
}

/**
 * @param {{ productName: string, rightsNotice: string }} app
 * @param {Date} generatedAt
 * @param {NoticeGroup[]} groups
 */
export function formatNotices(app, generatedAt, groups) {
  const lines = [
    app.productName,
    app.rightsNotice,
    '',
    ...banner('THIRD-PARTY SOFTWARE NOTICES AND LICENSES / オープンソースライセンス'),
    '',
    ...explanation,
    '',
    `Generated: ${generatedAt.toISOString()}`,
    '',
  ];
  for (const group of groups) {
    lines.push(...banner(`${group.title}: ${countOf(group.packages)}`), '');
    for (const notice of group.packages) lines.push(...formatEntry(notice));
  }
  return lines.join('\n').replace(/\n*$/, '\n');
}

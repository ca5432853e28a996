import { AlertTriangle, CheckCircle2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { formatMinutesAndSeconds } from '../lib/format';
import type { CodecSupport } from '../lib/codec-support';
import { codecDisplayName } from '../lib/codec-names';
import { NoticeCard } from './NoticeCard';
import {
  megabytesText,
  resultsAllClear,
  resultsSubtitle,
  shortId,
  sortedDuplicates,
  sortedEntries,
  sortedNames,
} from './notice-text';
import type { ImportResults } from '../model/registration-results';
import { layers } from '../lib/layers';

export interface ImportResultsNoticeProps {
  results: ImportResults;
  codecSupport: CodecSupport | null;
  externalPlayerPath: string;
  onAcknowledge: () => void;
  /** The link to the settings' tool paths; it leaves the thumbnail failures on show. */
  onOpenToolSettings: () => void;
}

/** What the last registrations did; open while any of its lists holds an entry. */
export function ImportResultsNotice(props: ImportResultsNoticeProps) {
  const { results, codecSupport } = props;
  const allClear = resultsAllClear(results);
  return (
    <NoticeCard
      layer={layers.notice}
      widthClass="max-w-xl"
      tone={allClear ? 'green' : 'amber'}
      testId="import-results-notice"
      icon={allClear ? <CheckCircle2 size={22} /> : <AlertTriangle size={22} />}
      title="取り込み結果のお知らせ"
      subtitle={resultsSubtitle(results)}
      buttons={
        <button
          type="button"
          className="rounded-lg bg-accent px-5 py-2 text-sm font-semibold text-white hover:bg-accent-hover"
          onClick={props.onAcknowledge}
        >
          了解
        </button>
      }
    >
      <div className="dialog-scroll max-h-[60vh] space-y-5 overflow-y-auto px-6 py-4 text-sm">
        {results.importedTitles.length > 0 && (
          <Section id="imported" heading="取り込み完了" count={results.importedTitles.length} colour="text-green-500">
            <Names names={sortedNames(results.importedTitles)} />
          </Section>
        )}
        {results.alreadyRegisteredTitles.length > 0 && (
          <Section
            id="already-registered"
            heading="既に登録済みのためスキップ"
            count={results.alreadyRegisteredTitles.length}
          >
            <Names names={sortedNames(results.alreadyRegisteredTitles)} />
          </Section>
        )}
        {results.failedEntries.length > 0 && (
          <Section id="failed" heading="取り込みに失敗" count={results.failedEntries.length} colour="text-red-500">
            <ul className="space-y-1">
              {sortedEntries(results.failedEntries).map((entry, at) => (
                <li key={at} data-testid="failed-entry" className="truncate" title={`${entry.name}: ${entry.message}`}>
                  {entry.name}
                  <span className="text-text-secondary">: {entry.message}</span>
                </li>
              ))}
            </ul>
          </Section>
        )}
        {results.externalOnlyEntries.length > 0 && (
          <Section
            id="external-only"
            heading="外部プレーヤー専用として取り込みました"
            count={results.externalOnlyEntries.length}
            colour="text-yellow-500"
          >
            <p className="leading-relaxed text-text-secondary">
              こちらのアプリ上ではこれらのファイルを再生できませんが、取り込みは完了しています。 これらのファイルは
              <span className="text-yellow-500">サムネイルの枠が黄色</span>
              くなっています。 再生画面から、設定済みの外部プレーヤーで開けます。
              また、タグの設定や、外部画像からのサムネイル設定は可能です。
              ただし、プレイリストに登録した場合、連続再生の順番には含まれず再生されません。
            </p>
            <div className="flex flex-wrap gap-2 text-xs">
              {codecSupport && (
                <Chip>
                  このPCの対応状況: <CodecSupportMarks support={codecSupport} />
                </Chip>
              )}
              <Chip>
                外部プレーヤー:{' '}
                {props.externalPlayerPath.trim() !== '' ? (
                  <span className="text-green-500">設定済み ✓</span>
                ) : (
                  <>
                    <span className="text-yellow-500">未設定</span>{' '}
                    <button type="button" className="text-accent underline" onClick={props.onOpenToolSettings}>
                      設定画面を開く
                    </button>
                  </>
                )}
              </Chip>
            </div>
            <div className="text-xs text-text-secondary">
              <p>よくある原因:</p>
              <ul className="list-disc pl-5">
                <li>公式対応形式に含まれないファイル</li>
                <li>
                  MP4 / MOV / MKV でも <span className="font-medium">HEVC / AV1</span> を
                  使っている場合は、そのコーデックを再生する GStreamer のパッケージ (gstreamer1.0-libav /
                  gstreamer1.0-plugins-bad) が必要
                </li>
              </ul>
            </div>
            <ul className="space-y-1">
              {sortedEntries(results.externalOnlyEntries).map((entry, at) => (
                <li key={at} data-testid="external-only-entry" className="flex items-center gap-2" title={entry.name}>
                  <span className="min-w-0 flex-1 truncate">{entry.name}</span>
                  {codecDisplayName(entry.codec) !== '' && (
                    <span
                      data-testid="codec-chip"
                      className="shrink-0 rounded bg-yellow-500/15 px-1.5 py-0.5 font-mono text-[10px] uppercase text-yellow-500"
                    >
                      {codecDisplayName(entry.codec)}
                    </span>
                  )}
                </li>
              ))}
            </ul>
          </Section>
        )}
        {results.thumbnailFailedTitles.length > 0 && (
          <Section
            id="thumbnail-failed"
            heading="サムネイル生成に失敗"
            count={results.thumbnailFailedTitles.length}
            colour="text-red-500"
          >
            <div className="space-y-1 rounded-lg border border-red-600/60 p-3 leading-relaxed">
              <p className="font-semibold">■ 状況</p>
              <p>
                下記ファイルは <span className="text-green-500">ライブラリへの登録は完了</span> していますが、
                <span className="text-red-500">サムネイル画像の生成・保存だけに失敗</span> しました。
              </p>
              <p className="font-semibold">■ 主な原因</p>
              <p>
                ディスクの<strong>空き容量が不足</strong>
                している可能性が最も高いです。FFmpeg / OS の一時ファイル書き込みや、サムネイル画像 (WebP)
                の保存ができない状態です。
              </p>
              <p className="font-semibold">■ 対処方法</p>
              <ol className="list-decimal pl-5">
                <li>ディスクの空き容量を確保してください (不要なファイル削除など)。</li>
                <li>
                  Videos 画面右上の <Chip>Batch thumbnail</Chip> ボタンで、未生成のサムネイルだけを後から作り直せます。
                </li>
              </ol>
            </div>
            <Names names={sortedNames(results.thumbnailFailedTitles)} />
          </Section>
        )}
        {results.unsupportedNames.length > 0 && (
          <Section id="unsupported" heading="非対応の形式のためスキップ" count={results.unsupportedNames.length}>
            <div className="space-y-0.5 rounded-lg border border-surface-hover p-3 text-xs leading-relaxed text-text-secondary">
              <p className="font-semibold">■ 公式対応形式</p>
              <p>動画コンテナ: MP4 / MKV / MOV / WebM</p>
              <p>
                動画コーデック: H.264 / VP8 / VP9 (HEVC / AV1 は GStreamer のパッケージ gstreamer1.0-libav /
                gstreamer1.0-plugins-bad で対応)
              </p>
              <p>音声: MP3 / WAV / FLAC / OGG / OPUS</p>
              {codecSupport && (
                <p>
                  ※ このPC: <CodecSupportMarks support={codecSupport} />
                </p>
              )}
            </div>
            <Names names={sortedNames(results.unsupportedNames)} />
          </Section>
        )}
        {results.duplicateCandidates.length > 0 && (
          <Section id="duplicates" heading="内容が同じ可能性のあるファイル" count={results.duplicateCandidates.length}>
            <p className="leading-relaxed text-text-secondary">
              同じ長さ・ファイルサイズの動画が既にライブラリに登録されています。今回のファイルは別のパスのため通常通り取り込みました。
              重複していないかご確認のうえ、不要な方は後から削除してください。
            </p>
            {sortedDuplicates(results.duplicateCandidates).map((candidate, at) => (
              <div key={at} data-testid="duplicate-candidate" className="rounded-lg border border-surface-hover p-3">
                <div className="flex items-center gap-2">
                  <span className="max-w-[70%] truncate font-bold" title={candidate.existingTitle}>
                    {candidate.existingTitle}
                  </span>
                  <span className="rounded bg-surface-hover px-1.5 py-0.5 font-mono text-[10px]">
                    ID: {shortId(candidate.existingId)}
                  </span>
                </div>
                <p className="mt-1 text-xs text-text-secondary">
                  時間: {formatMinutesAndSeconds(candidate.duration)} サイズ: {megabytesText(candidate.fileSize)}
                </p>
              </div>
            ))}
          </Section>
        )}
      </div>
    </NoticeCard>
  );
}

function Section(props: { id: string; heading: string; count: number; colour?: string; children: ReactNode }) {
  return (
    <section data-section={props.id} className="space-y-2">
      <h3 className={`text-xs font-bold uppercase tracking-wide ${props.colour ?? 'text-text-secondary'}`}>
        {props.heading} ({props.count} 件)
      </h3>
      {props.children}
    </section>
  );
}

function Names({ names }: { names: readonly string[] }) {
  return (
    <ul className="space-y-1">
      {names.map((name, at) => (
        <li key={at} className="truncate" title={name}>
          {name}
        </li>
      ))}
    </ul>
  );
}

function Chip({ children }: { children: ReactNode }) {
  return <span className="inline-block rounded bg-surface-hover px-2 py-0.5 text-xs">{children}</span>;
}

function CodecSupportMarks({ support }: { support: CodecSupport }) {
  const mark = (supported: boolean) =>
    supported ? <span className="text-green-500">対応 ✓</span> : <span className="text-yellow-500">未対応</span>;
  return (
    <>
      HEVC {mark(support.hevc)} / AV1 {mark(support.av1)}
    </>
  );
}

// The settings dialog: every change is stored and takes effect at once; there is no apply step.

import { FolderOpen, Info, Settings, ShieldCheck } from 'lucide-react';
import type { ReactNode } from 'react';
import type { AutoPlayMode, ThumbnailQuality } from '../lib/settings';
import { ButtonCard, CloseButton, Segmented, SettingCard, Switch } from './controls';
import { ExchangeCards, type ExchangeCardsProps } from './ExchangeCards';
import { ToolPathCard, type ToolPathCardProps } from './ToolPathCard';
import { layers } from '../lib/layers';
import { ModalFrame } from '../lib/ModalFrame';

export interface SettingsModalProps {
  autoPlayNext: boolean;
  autoPlayMode: AutoPlayMode;
  onSetAutoPlayNext: (on: boolean) => void;
  onChooseAutoPlayMode: (mode: AutoPlayMode) => void;
  showHoverPreview: boolean;
  onToggleHoverPreview: () => void;
  useQuadThumbnail: boolean;
  onToggleQuadThumbnail: () => void;
  thumbnailQuality: ThumbnailQuality;
  onChooseThumbnailQuality: (quality: ThumbnailQuality) => void;
  toolPaths: ToolPathCardProps;
  exchange: ExchangeCardsProps;
  onOpenAppDataFolder: () => void;
  onOpenPrivacyPolicy: () => void;
  onOpenAbout: () => void;
  onClose: () => void;
}

const autoPlayModes = [
  { value: 'repeat', label: 'リピート' },
  { value: 'sequential', label: '表示順' },
  { value: 'random', label: 'ランダム' },
] as const;

const qualities = [
  { value: 'low', label: 'LOW', detail: '320×180' },
  { value: 'mid', label: 'MID', detail: '480×272' },
  { value: 'high', label: 'HIGH', detail: '640×360' },
] as const;

function Section({ children }: { children: ReactNode }) {
  return <section className="grid grid-cols-1 gap-3 md:grid-cols-2">{children}</section>;
}

function SwitchRow(props: { children: ReactNode }) {
  return <div className="flex items-start justify-between gap-4">{props.children}</div>;
}

export function SettingsModal(props: SettingsModalProps) {
  return (
    <ModalFrame
      layer={layers.settings}
      onBackdropClick={props.onClose}
      role="dialog"
      aria-label="設定"
      className="dialog-enter dialog-scroll flex max-h-[90vh] w-full max-w-3xl flex-col gap-5 overflow-y-auto rounded-xl bg-surface p-6 text-text-primary shadow-2xl"
    >
      <header className="flex items-center gap-2">
        <Settings size={20} className="text-accent" />
        <h2 className="text-lg font-semibold">設定</h2>
        <CloseButton onClose={props.onClose} />
      </header>

      <Section>
        <SettingCard title="次のメディアを自動再生">
          <SwitchRow>
            <p className="text-xs leading-relaxed text-text-secondary">
              現在の動画/曲が終了した時に、次のメディアを自動的に再生します
            </p>
            <Switch
              on={props.autoPlayNext}
              label="次のメディアを自動再生"
              onToggle={() => props.onSetAutoPlayNext(!props.autoPlayNext)}
            />
          </SwitchRow>
          {props.autoPlayNext && (
            <Segmented
              label="自動再生のモード"
              options={autoPlayModes}
              value={props.autoPlayMode}
              onChoose={props.onChooseAutoPlayMode}
            />
          )}
        </SettingCard>
        <SettingCard title="ホバー時に詳細を表示">
          <SwitchRow>
            <p className="text-xs leading-relaxed text-text-secondary">
              一覧で動画にカーソルを合わせた際、タイトルとタグを表示します
            </p>
            <Switch on={props.showHoverPreview} label="ホバー時に詳細を表示" onToggle={props.onToggleHoverPreview} />
          </SwitchRow>
        </SettingCard>
        <SettingCard title="四分割サムネイル">
          <SwitchRow>
            <div className="space-y-0.5 text-xs leading-relaxed">
              <p className="text-text-secondary">OFFにすると、単一フレームのサムネイルで取り込みます</p>
              <p className="text-yellow-500">※ 動画の時間が短すぎる場合、生成できないことがあります</p>
            </div>
            <Switch on={props.useQuadThumbnail} label="四分割サムネイル" onToggle={props.onToggleQuadThumbnail} />
          </SwitchRow>
        </SettingCard>
        <SettingCard
          title="サムネイル解像度"
          lines={
            <>
              <p>取り込み時のサムネイル解像度を指定します</p>
              <p>（既存サムネには影響しません）</p>
            </>
          }
        >
          <Segmented
            label="サムネイル解像度"
            options={qualities}
            value={props.thumbnailQuality}
            onChoose={props.onChooseThumbnailQuality}
          />
        </SettingCard>
      </Section>

      <Section>
        <ToolPathCard {...props.toolPaths} />
      </Section>

      <Section>
        <ExchangeCards {...props.exchange} />
        <ButtonCard
          icon={<FolderOpen size={20} />}
          title="アプリデータフォルダを開く"
          line="設定・データベース・サムネイル画像が保存されているフォルダを開きます"
          onClick={props.onOpenAppDataFolder}
        />
        <ButtonCard
          icon={<ShieldCheck size={20} />}
          title="プライバシーポリシー"
          line="取り扱い情報の方針 (完全ローカル動作)"
          onClick={props.onOpenPrivacyPolicy}
        />
        <ButtonCard
          icon={<Info size={20} />}
          title="About / オープンソースライセンス"
          line="アプリ情報と使用ライブラリのライセンス一覧"
          onClick={props.onOpenAbout}
        />
      </Section>
    </ModalFrame>
  );
}
